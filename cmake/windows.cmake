# Windows: the launcher for this processor, and on x86_64 the Win32 tests,
# which ctest runs under 64-bit Wine.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_SOURCE_DIR}")

# The native build's tools: stamp-stub for the post-link step, sfxpack for
# the setups the tests run.
if(NOT SFX_NATIVE_DIR)
  message(FATAL_ERROR "SFX_NATIVE_DIR must name the native build folder")
endif()

set(WIN32_SOURCES
  base/wide_text_win32.cpp
  base/win32_seams.cpp
  base/run_log_win32.cpp
  base/messages_win32.cpp
  base/stop_box_win32.cpp
  archive/catalog_file_win32.cpp
  archive/decimal_separator_win32.cpp
  base/in_out_error.cpp
  launcher/failure_report.cpp
  extract/archive_io_win32.cpp
  extract/overwrite_win32.cpp
  extract/entry_extraction_win32.cpp
  extract/extraction_run_win32.cpp
  extract/extensions_win32.cpp
  progress/progress_update_win32.cpp
  progress/progress_dialog_win32.cpp
  launcher/directory_macros_win32.cpp
  launcher/program_launch_win32.cpp
  extract/safe_files_win32.cpp
  extract/delete_list_win32.cpp
  extract/replaced_files_win32.cpp
  launcher/command_switches_win32.cpp
  launcher/main_sequence_win32.cpp
)

# The stub carries no C runtime start-up, no exceptions and no unwind tables,
# and imports only from system DLLs. Its size is a budget: no copies of
# functions specialised for their arguments, no loops rewritten as library
# calls. Zero-initialised data goes to .bss only without -fdata-sections
# (MinGW's GCC puts it into .data sections otherwise). Its functions share
# one section and follow each other unpadded, those built for speed too: the
# assembler pads every section of a PE object to 4 bytes, which a section
# per function would pay about 250 times, and the whole-program build
# already leaves out what is never called, which the linker's garbage
# collection would otherwise do. Constants take the alignment their type
# asks for, not the extra that GCC gives arrays by default.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(ENTRY_SYMBOL _LauncherEntry)
else()
  set(ENTRY_SYMBOL LauncherEntry)
endif()
set(LAUNCHER_NAME launcher-${CMAKE_SYSTEM_PROCESSOR})
set(LAUNCHER_COMPILE_OPTIONS
  -Oz -fno-ipa-cp-clone -fno-ipa-sra -fno-tree-loop-distribute-patterns
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -fno-threadsafe-statics -fno-ident
  -falign-functions=1 -falign-jumps=1 -falign-loops=1 -falign-labels=1 -malign-data=abi
  -fno-tree-dominator-opts -fno-tree-loop-im -fno-tree-loop-optimize -fno-if-conversion -fno-tree-ch -fno-partial-inlining
  -fno-tree-pre -fno-shrink-wrap -fno-tree-forwprop -fno-optimize-sibling-calls -fno-forward-propagate)
# The last eight passes grow straight-line code for loops and branches that
# run a handful of times a run, or copy a function's entry and exit code
# onto its early paths: without the first six 280 bytes less code, without
# the last two 16 more. The decoder keeps them (below): without them it
# decodes 6 % slower. The three after them (forward propagation on trees
# and on RTL, sibling calls) save 96 bytes; the model keeps them, and the
# rest of the decoder decodes about 1.5 % slower without them (median of
# 16 alternating rounds of the benchmark's stream, natively at -O2).
set(LAUNCHER_LOOP_PASSES
    "\"tree-dominator-opts\", \"tree-loop-im\", \"tree-loop-optimize\", \"if-conversion\", \"tree-ch\", \"partial-inlining\", \"tree-pre\", \"shrink-wrap\"")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # 32-bit code as compact as the calling convention allows: arguments
  # pushed instead of stored into space reserved for them, the stack kept
  # at the 4-byte alignment that Win32 promises (code that needs more
  # aligns its own frame), no frame pointer; together about 3.7 KiB less code.
  # Pushed arguments rule out the compiler's stack probes, which only a
  # frame of a page or more needs: -Wstack-usage makes such a frame an error.
  list(APPEND LAUNCHER_COMPILE_OPTIONS -mno-accumulate-outgoing-args -mno-stack-arg-probe
       -mpreferred-stack-boundary=2 -fomit-frame-pointer -Wstack-usage=4000)
  # Frames kept small: a function with path buffers is not inlined into
  # one that would then address all its locals with 32-bit offsets, and a
  # function called once stays out of line where inlining would grow its
  # caller's frame (together 608 bytes less code, no slower decoding).
  list(APPEND LAUNCHER_COMPILE_OPTIONS -fconserve-stack -fno-inline-functions-called-once)
  # Values that live across a call stay in registers the callee keeps
  # instead of being saved around it by the caller: 96 bytes less code, the
  # decoder as fast (0.2036 s and 0.2051 s, fastest of 16 rounds of
  # bench/decoder_ab.sh, medians 0.5 % apart).
  list(APPEND LAUNCHER_COMPILE_OPTIONS -fno-caller-saves)
endif()
# The stub is compiled as one translation unit that is the whole program:
# every function but the entry point is the program's own, so the compiler
# passes their arguments in registers, inlines what is called once and drops
# what is never called (about 1 KiB less than linking separate objects).
# The adaptive model's updates, where decoding spends most of its time, are
# built for speed: about 6 % faster decoding for about 180 bytes more code.
# Built for speed too, the rest of the decoder would decode about 3 % faster
# again for about 500 bytes.
set(LAUNCHER_SPEED_SOURCES lzh/huffman_model.cpp)
set(LAUNCHER_MODEL_PASSES "\"tree-forwprop\", \"forward-propagate\", \"optimize-sibling-calls\"")
set(LAUNCHER_DECODER_SOURCES lzh/decoder.cpp)
set(LAUNCHER_PROGRAM ${CMAKE_BINARY_DIR}/launcher_program.cpp)
set(program_text "// Generated by cmake/windows.cmake: the launcher's sources as one program.\n")
foreach(source IN LISTS CORE_SOURCES WIN32_SOURCES)
  if(source IN_LIST LAUNCHER_SPEED_SOURCES)
    string(APPEND program_text "#pragma GCC push_options\n#pragma GCC optimize(\"O2\", ${LAUNCHER_LOOP_PASSES}, ${LAUNCHER_MODEL_PASSES})\n"
           "#include \"${source}\"\n#pragma GCC pop_options\n")
  elseif(source IN_LIST LAUNCHER_DECODER_SOURCES)
    string(APPEND program_text "#pragma GCC push_options\n#pragma GCC optimize(${LAUNCHER_LOOP_PASSES})\n"
           "#include \"${source}\"\n#pragma GCC pop_options\n")
  else()
    string(APPEND program_text "#include \"${source}\"\n")
  endif()
endforeach()
string(APPEND program_text "#include \"launcher/startup.cpp\"\n#include \"launcher/launcher_main.cpp\"\n")
file(GENERATE OUTPUT ${LAUNCHER_PROGRAM} CONTENT "${program_text}")
add_executable(launcher WIN32 ${LAUNCHER_PROGRAM} resources/launcher.rc)
target_compile_options(launcher PRIVATE ${LAUNCHER_COMPILE_OPTIONS} -fwhole-program)
target_compile_definitions(launcher PRIVATE SFX_VERSION="${PROJECT_VERSION}")
# The linker dates an image by the clock unless told not to: two builds of
# one commit would differ in the header's TimeDateStamp (and so the
# checksum), which Windows does not read for a program without bound imports.
set(REPRODUCIBLE_LINK_OPTIONS -Wl,--no-insert-timestamp)
target_link_options(launcher PRIVATE
  -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/launcher.ld -nostartfiles -nodefaultlibs -Wl,-e,${ENTRY_SYMBOL} -Wl,--gc-sections -s
  -Wl,-Map=${CMAKE_BINARY_DIR}/${LAUNCHER_NAME}.map ${REPRODUCIBLE_LINK_OPTIONS})
target_link_libraries(launcher PRIVATE msvcrt kernel32 user32 gdi32 advapi32 gcc)
# Linked again when the post-link step changes, so that its work reaches the
# stub.
set_target_properties(launcher PROPERTIES OUTPUT_NAME ${LAUNCHER_NAME} LINK_DEPENDS "${SFX_NATIVE_DIR}/stamp-stub;${CMAKE_SOURCE_DIR}/cmake/launcher.ld")
add_custom_command(TARGET launcher POST_BUILD COMMAND ${SFX_NATIVE_DIR}/stamp-stub $<TARGET_FILE:launcher>)

# The starter, which a setup runs when its installer is an MSI package or a
# batch file: built as the stub is, and as small.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(STARTER_ENTRY _StarterEntry)
else()
  set(STARTER_ENTRY StarterEntry)
endif()
add_executable(starter WIN32 starter/starter_win32.cpp format/shell_arguments.cpp base/command_line.cpp)
target_compile_options(starter PRIVATE ${LAUNCHER_COMPILE_OPTIONS})
target_link_options(starter PRIVATE -nostartfiles -nodefaultlibs -Wl,-e,${STARTER_ENTRY} -Wl,--gc-sections -s
                    ${REPRODUCIBLE_LINK_OPTIONS})
target_link_libraries(starter PRIVATE msvcrt kernel32 gcc)
set_target_properties(starter PROPERTIES OUTPUT_NAME starter-${CMAKE_SYSTEM_PROCESSOR})

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(WINEPREFIX_DIR ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${WINEPREFIX_DIR} WINEDEBUG=-all ${CMAKE_SOURCE_DIR}/tools/wine-run.sh)

  # sfxpack for packagers on Windows: the same sources as the Linux one,
  # over the system's wide calls, statically linked.
  add_library(packcore STATIC ${CORE_SOURCES} base/messages_native.cpp base/failure_native.cpp ${PACK_SOURCES}
              pack/platform_win32.cpp)
  target_compile_definitions(packcore PUBLIC SFX_VERSION="${PROJECT_VERSION}" _FILE_OFFSET_BITS=64
                             __USE_MINGW_ANSI_STDIO=1)
  add_executable(sfxpack pack/sfxpack_main.cpp pack/entry_win32.cpp)
  target_link_libraries(sfxpack PRIVATE packcore)
  target_link_options(sfxpack PRIVATE -static -municode -s)
  # The builder's unit tests that work with files, on Windows's own calls.
  add_executable(pack_tests tests/native/temp_tree.cpp tests/native/pack_inputs_test.cpp
                 tests/native/setup_file_test.cpp tests/native/setup_face_test.cpp tests/native/file_paths_test.cpp)
  if(SFX_LAUNCHER_DIR)
    string(REPLACE "/" "\\\\" launcher_dir_windows "Z:${SFX_LAUNCHER_DIR}")
    target_compile_definitions(pack_tests PRIVATE SFX_LAUNCHER_DIR="${launcher_dir_windows}")
  endif()

  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  add_executable(win32_tests
    tests/win32/test_seams.cpp
    tests/win32/temp_folder.cpp
    tests/win32/catalog_file_test.cpp
    tests/win32/built_setup_test.cpp
    tests/win32/extraction_test.cpp
    tests/win32/progress_test.cpp
    tests/win32/message_box_test.cpp
    launcher/startup.cpp
    tests/win32/setup_builder.cpp
    tests/win32/profile_values_test.cpp
    tests/win32/setup_face_test.cpp
    pack/catalog_writer.cpp
    pack/configuration.cpp
    lzh/encoder.cpp
    tests/win32/messages_test.cpp
    tests/win32/command_switches_test.cpp
    ${CORE_SOURCES} ${WIN32_SOURCES} resources/launcher.rc)
  target_link_libraries(win32_tests PRIVATE gtest gtest_main version shell32 imagehlp)
  target_compile_definitions(win32_tests PRIVATE SFX_VERSION="${PROJECT_VERSION}")
  target_link_options(win32_tests PRIVATE -static)
  add_test(NAME win32_tests COMMAND win32_tests)
  target_link_libraries(pack_tests PRIVATE packcore gtest gtest_main)
  target_link_options(pack_tests PRIVATE -static)
  add_test(NAME pack_tests COMMAND pack_tests)
  # sfxpack.exe through the command-line tests, and as a Windows user runs
  # it, its setups compared with the Linux sfxpack's.
  add_test(NAME sfxpack-cli-windows
           COMMAND ${CMAKE_SOURCE_DIR}/tests/sfxpack_cli_test.sh ${CMAKE_SOURCE_DIR}/tools/wine-sfxpack.sh
                   $<TARGET_FILE:launcher> windows)
  set_tests_properties(sfxpack-cli-windows PROPERTIES ENVIRONMENT "SFXPACK_EXE=$<TARGET_FILE:sfxpack>")
  add_test(NAME sfxpack-windows
           COMMAND ${CMAKE_SOURCE_DIR}/tests/sfxpack_windows_test.sh ${SFX_NATIVE_DIR}/sfxpack $<TARGET_FILE:sfxpack>
                   $<TARGET_FILE:launcher> ${WINEPREFIX_DIR})

  # A setup made by sfxpack with this launcher, for the tests to read.
  set(TEST_SETUP ${CMAKE_BINARY_DIR}/test-setup.exe)
  add_custom_command(OUTPUT ${TEST_SETUP}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=946684800
            ${SFX_NATIVE_DIR}/sfxpack build -o ${TEST_SETUP} --run setup.exe --args "/q <TD>"
            --stub $<TARGET_FILE:launcher> ${CMAKE_SOURCE_DIR}/tests/data/setup-tree
    DEPENDS launcher ${SFX_NATIVE_DIR}/sfxpack VERBATIM)
  # The same with an icon, version information and a manifest.
  set(FACE_SETUP ${CMAKE_BINARY_DIR}/face-setup.exe)
  add_custom_command(OUTPUT ${FACE_SETUP}
    COMMAND ${SFX_NATIVE_DIR}/sfxpack build --quiet -o ${FACE_SETUP} --run setup.exe
            --icon ${CMAKE_SOURCE_DIR}/tests/data/setup.ico --manifest as-invoker
            --version-info FileVersion=2.5.1.7 --version-info ProductVersion=2.5
            --version-info "ProductName=Sample Product" --version-info "CompanyName=Example Ltd"
            --version-info "LegalCopyright=(c) 2026 Example"
            --stub $<TARGET_FILE:launcher> ${CMAKE_SOURCE_DIR}/tests/data/setup-tree
    DEPENDS launcher ${SFX_NATIVE_DIR}/sfxpack ${CMAKE_SOURCE_DIR}/tests/data/setup.ico VERBATIM)
  add_custom_target(test_setup ALL DEPENDS ${TEST_SETUP} ${FACE_SETUP})
  string(REPLACE "/" "\\\\" TEST_SETUP_WINDOWS "Z:${TEST_SETUP}")
  string(REPLACE "/" "\\\\" FACE_SETUP_WINDOWS "Z:${FACE_SETUP}")
  set_tests_properties(win32_tests PROPERTIES ENVIRONMENT
                       "SFX_TEST_SETUP=${TEST_SETUP_WINDOWS};SFX_FACE_SETUP=${FACE_SETUP_WINDOWS}")

  # End to end: the real launcher running setups that sfxpack made, with a
  # setup program that records what it was given; window_text reads what
  # the launcher's windows show.
  add_executable(setup_recorder tests/e2e/setup_recorder.cpp)
  target_link_options(setup_recorder PRIVATE -static)
  add_executable(window_text tests/e2e/window_text.cpp)
  target_link_options(window_text PRIVATE -static -municode)
  add_test(NAME end_to_end
           COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run_e2e.sh ${SFX_NATIVE_DIR}/sfxpack $<TARGET_FILE:launcher>
                   $<TARGET_FILE:setup_recorder> ${CMAKE_BINARY_DIR}/e2e)
  # The same launcher in surroundings that others prepared; swap_runner
  # puts another setup at a starting setup's name.
  add_executable(swap_runner tests/e2e/swap_runner.cpp)
  target_link_options(swap_runner PRIVATE -static -municode)
  add_test(NAME hostile_runs
           COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run_hostile.sh ${SFX_NATIVE_DIR}/sfxpack $<TARGET_FILE:launcher>
                   $<TARGET_FILE:setup_recorder> ${CMAKE_BINARY_DIR}/hostile $<TARGET_FILE:swap_runner>)
  # Runs with no one at the screen: the /sfx: switches.
  add_test(NAME switch_runs
           COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run_switches.sh ${SFX_NATIVE_DIR}/sfxpack $<TARGET_FILE:launcher>
                   $<TARGET_FILE:setup_recorder> ${CMAKE_BINARY_DIR}/switches)
  # The same launcher in folders named in any script, under several code
  # pages.
  add_test(NAME unicode_runs
           COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run_unicode.sh ${SFX_NATIVE_DIR}/sfxpack $<TARGET_FILE:launcher>
                   $<TARGET_FILE:setup_recorder> ${CMAKE_BINARY_DIR}/unicode)
  # Where the user's own files are at stake, and batch programs' arguments.
  add_test(NAME user_file_runs
           COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run_user_files.sh ${SFX_NATIVE_DIR}/sfxpack $<TARGET_FILE:launcher>
                   $<TARGET_FILE:setup_recorder> ${CMAKE_BINARY_DIR}/user-files)
  set_tests_properties(end_to_end hostile_runs switch_runs unicode_runs user_file_runs PROPERTIES ENVIRONMENT
                       "SFX_WINDOW_TEXT=$<TARGET_FILE:window_text>")
endif()
