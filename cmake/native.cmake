# Native Linux: the core as a library, the tools, the tests and the fuzzers.
option(SFX_FUZZ "Build the fuzz targets with libFuzzer (needs clang)" OFF)

if(SFX_FUZZ)
  set(SANITIZE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_compile_options(${SANITIZE} -g)
  add_link_options(-fsanitize=address,undefined)
endif()

add_library(sfxcore STATIC ${CORE_SOURCES} base/messages_native.cpp base/failure_native.cpp)

find_package(Threads REQUIRED)
add_library(packcore STATIC ${PACK_SOURCES} pack/platform_posix.cpp)
target_link_libraries(packcore PUBLIC sfxcore Threads::Threads)
# The one version of the tools and the launchers they stamp.
target_compile_definitions(packcore PUBLIC SFX_VERSION="${PROJECT_VERSION}")
add_executable(stamp-stub pack/stamp_stub.cpp)
target_link_libraries(stamp-stub PRIVATE packcore)
add_executable(sfxpack pack/sfxpack_main.cpp pack/entry_posix.cpp)
target_link_libraries(sfxpack PRIVATE packcore)
# One process per command: no shared C++ runtime to load at start.
target_link_options(sfxpack PRIVATE -static-libstdc++ -static-libgcc)
# The benchmarks measure this machine: none in a cross build.
if(NOT SFX_FUZZ AND NOT CMAKE_CROSSCOMPILING)
  find_package(ZLIB REQUIRED)
  add_executable(lzh_bench bench/lzh_bench.cpp)
  target_link_libraries(lzh_bench PRIVATE packcore lzh_reference ZLIB::ZLIB)
  # bench/decoder_ab.sh builds it against other revisions; built here too so
  # that it keeps compiling against this one.
  add_executable(decoder_ab_driver bench/decoder_ab_driver.cpp)
  target_link_libraries(decoder_ab_driver PRIVATE sfxcore)
endif()

# What `cmake --install` puts where a Linux user looks for it: sfxpack in
# bin, both launchers and both starters in share/sfx (where sfxpack looks
# first), the manual page, written from sfxpack's own --help texts.
if(NOT SFX_FUZZ)
  include(GNUInstallDirs)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sfxpack.1
                     COMMAND ${CMAKE_SOURCE_DIR}/tools/man_page.sh ${CMAKE_BINARY_DIR}/sfxpack.1
                             ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:sfxpack>
                     DEPENDS sfxpack ${CMAKE_SOURCE_DIR}/tools/man_page.sh)
  add_custom_target(man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/sfxpack.1)
  install(TARGETS sfxpack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/sfxpack.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(SFX_LAUNCHER_DIR)
    install(FILES ${SFX_LAUNCHER_DIR}/launcher-i686.exe ${SFX_LAUNCHER_DIR}/launcher-x86_64.exe
                  ${SFX_LAUNCHER_DIR}/starter-i686.exe ${SFX_LAUNCHER_DIR}/starter-x86_64.exe
            DESTINATION ${CMAKE_INSTALL_DATADIR}/sfx)
  endif()
endif()

# Each fuzz target is a libFuzzer binary in the fuzzing build and, in the
# ordinary build, a test that replays its seed corpus.
function(sfx_fuzz_target name)
  if(SFX_FUZZ)
    add_executable(${name} fuzz/${name}.cpp)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} fuzz/${name}.cpp fuzz/replay_main.cpp)
    add_test(NAME ${name}-corpus COMMAND ${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

sfx_fuzz_target(fuzz_catalog sfxcore)
sfx_fuzz_target(fuzz_pe_image packcore)
sfx_fuzz_target(fuzz_configuration packcore)
sfx_fuzz_target(fuzz_arguments sfxcore)
add_library(lzh_reference STATIC tests/native/reference_decoder.cpp tests/native/lzh_harness.cpp)
target_link_libraries(lzh_reference PUBLIC sfxcore)
sfx_fuzz_target(fuzz_lzh_decode lzh_reference)
sfx_fuzz_target(fuzz_lzh_roundtrip lzh_reference packcore)

if(NOT SFX_FUZZ)
  if(CMAKE_CROSSCOMPILING)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
  add_executable(native_tests
    tests/native/text_test.cpp
    tests/native/crc32_test.cpp
    tests/native/extended_real_test.cpp
    tests/native/number_text_test.cpp
    tests/native/entry_list_test.cpp
    tests/native/catalog_reader_test.cpp
    tests/native/pe_image_test.cpp
    tests/native/lzh_model_test.cpp
    tests/native/lzh_decoder_test.cpp
    tests/native/lzh_encoder_test.cpp
    tests/native/setup_file_test.cpp
    tests/native/pack_inputs_test.cpp
    tests/native/real_names_test.cpp
    tests/native/file_paths_test.cpp
    tests/native/setup_face_test.cpp
    tests/native/temp_tree.cpp
    tests/native/target_path_test.cpp
    tests/native/progress_math_test.cpp
    tests/native/launcher_text_test.cpp
    tests/native/shell_arguments_test.cpp
    tests/native/name_folding_test.cpp
  )
  target_link_libraries(native_tests PRIVATE packcore lzh_reference GTest::gtest_main)
  if(SFX_LAUNCHER_DIR)
    target_compile_definitions(native_tests PRIVATE SFX_LAUNCHER_DIR="${SFX_LAUNCHER_DIR}")
  endif()
  gtest_discover_tests(native_tests DISCOVERY_MODE PRE_TEST)

  # The launchers are built by the Windows configurations; build.sh hands
  # their folder over so the static checks run with the native tests.
  if(SFX_LAUNCHER_DIR AND CMAKE_CROSSCOMPILING)
    # sfxpack for another processor, run through the emulator: the
    # command-line tests, and its setups compared with the native build's.
    string(JOIN " " emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    add_test(NAME sfxpack-cli-${CMAKE_SYSTEM_PROCESSOR}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/sfxpack_cli_test.sh ${CMAKE_SOURCE_DIR}/tools/emulated-sfxpack.sh
                     ${SFX_LAUNCHER_DIR}/launcher-x86_64.exe)
    add_test(NAME sfxpack-${CMAKE_SYSTEM_PROCESSOR}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/sfxpack_cross_test.sh ${SFX_LAUNCHER_DIR}/sfxpack
                     ${CMAKE_SOURCE_DIR}/tools/emulated-sfxpack.sh ${SFX_LAUNCHER_DIR}/launcher-i686.exe)
    set_tests_properties(sfxpack-cli-${CMAKE_SYSTEM_PROCESSOR} sfxpack-${CMAKE_SYSTEM_PROCESSOR} PROPERTIES
                         ENVIRONMENT "SFXPACK_CROSS=$<TARGET_FILE:sfxpack>;SFXPACK_EMULATOR=${emulator}")
  elseif(SFX_LAUNCHER_DIR)
    add_test(NAME launcher-image-i686
             COMMAND ${CMAKE_SOURCE_DIR}/tests/check_launcher_image.sh ${SFX_LAUNCHER_DIR}/launcher-i686.exe i386)
    add_test(NAME sfxpack-cli
             COMMAND ${CMAKE_SOURCE_DIR}/tests/sfxpack_cli_test.sh $<TARGET_FILE:sfxpack> ${SFX_LAUNCHER_DIR}/launcher-x86_64.exe)
    add_test(NAME launcher-image-x86_64
             COMMAND ${CMAKE_SOURCE_DIR}/tests/check_launcher_image.sh ${SFX_LAUNCHER_DIR}/launcher-x86_64.exe x86-64)
    add_test(NAME release COMMAND ${CMAKE_SOURCE_DIR}/tests/release_test.sh)
    # The i686 launcher, the default stub, built twice from this tree.
    add_test(NAME launcher-reproducible
             COMMAND ${CMAKE_SOURCE_DIR}/tests/launcher_reproducible_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    set_tests_properties(launcher-reproducible PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endif()
