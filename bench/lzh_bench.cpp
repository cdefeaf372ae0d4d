// Speed and size of the LZH codec on a fixed corpus, beside zlib (what
// gzip uses) on the same bytes, like for like: our decoder against zlib's
// inflate, both in this process; `sfxpack decompress` against `gzip -dc`,
// both as whole processes. Then the peak memory of sfxpack on a 1 GiB
// payload and a 200 MB stream. The decoder's cost per symbol is given in
// cycles of a clock measured here, beside the plain decoder that follows
// the format step by step and beside the tree's update replayed alone.
// Run: build/native/lzh_bench
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "lzh/encoder.h"
#include "lzh/huffman_model.h"
#include "pack/file_io.h"
#include "pack/stream_codec.h"
#include "tests/native/reference_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Real files from the packages the bootstrap installs, named one by one so
// every run measures the same bytes.
const char* const kWineDlls = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/";
const char* const kHeaders = "/usr/share/mingw-w64/include/";
const struct {
    const char* group;
    const char* folder;
    std::vector<const char*> files;
} kCorpus[] = {
    {"Windows DLLs", kWineDlls, {"shell32.dll", "user32.dll"}},
    {"C headers", kHeaders,
     {"shobjidl.h", "strmif.h", "msxml2.h", "dwrite_3.h", "iads.h", "wmsdkidl.h", "winnt.h", "winuser.h",
      "winbase.h", "commctrl.h"}},
    {"compressed (.gz)", "/usr/share/doc/",
     {"gcc-mingw-w64-base/changelog.gz", "imagemagick-6-common/changelog.gz", "libwine/AUTHORS.gz",
      "xdotool/changelog.gz", "libwine/changelog.Debian.gz"}},
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Runs each of `works` in turn, round after round, until every one has had
// three seconds (and at least five runs); returns the seconds of each one's
// fastest run, the one least disturbed by the rest of the machine. Taking
// turns keeps figures that are compared with each other measured under the
// same conditions: on a shared virtual machine the speed drifts by a fifth
// over minutes.
std::vector<double> FastestInTurn(const std::vector<std::function<void()>>& works) {
    std::vector<double> fastest(works.size(), 1e30);
    auto start = Clock::now();
    for (int rounds = 0; rounds < 5 || Seconds(start) < 3.0 * works.size(); ++rounds) {
        for (size_t i = 0; i < works.size(); ++i) {
            auto runStart = Clock::now();
            works[i]();
            fastest[i] = std::min(fastest[i], Seconds(runStart));
        }
    }
    return fastest;
}

// Seconds of processor time this thread has had.
double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// The core clock in GHz, from a chain of dependent additions (one a
// cycle), timed in this thread's processor time so that a virtual machine's
// stolen time does not count; 0 where the chain can't be written.
double CoreGigahertz() {
#if defined(__x86_64__) || defined(__i386__)
    const long additions = 200000000;
    double fastest = 1e30;
    for (int run = 0; run < 3; ++run) {
        double start = ThreadSeconds();
        unsigned long sum = 0;
        for (long i = 0; i < additions; ++i) asm volatile("add $1, %0" : "+r"(sum));
        fastest = std::min(fastest, ThreadSeconds() - start);
    }
    return additions / fastest / 1e9;
#else
    return 0;
#endif
}

Bytes Deflate(const Bytes& input) {
    uLongf size = compressBound(input.size());
    Bytes out(size);
    compress2(out.data(), &size, input.data(), input.size(), 9);
    out.resize(size);
    return out;
}

void Inflate(const Bytes& stream, Bytes* output) {
    uLongf size = output->size();
    uncompress(output->data(), &size, stream.data(), stream.size());
}

struct Level {
    const char* name;
    lzh::EncoderSettings settings;
};

const Level kLevels[] = {
    {"fast", lzh::kFast},
    {"default", lzh::kDefault},
    {"best", lzh::kBest},
    {"greedy, whole window (reference)", {4096, lzh::EncoderSettings::Greedy}},
};

double MegabytesPerSecond(size_t bytes, double seconds) { return bytes / seconds / 1e6; }

// sfxpack, beside this program.
std::string Sfxpack() {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? static_cast<size_t>(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + "sfxpack";
}

// Runs a command as a whole process (no shell), its output going to
// `output`; false when it failed.
bool RunProcess(const std::vector<std::string>& command, const std::string& output) {
    // The child must not write out this process's pending output again.
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        FILE* out = freopen(output.c_str(), "wb", stdout);
        if (!out) _exit(127);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident memory of a command in MiB, as /usr/bin/time reports
// it (the kernel's figure for a child of this large process would count the
// pages it shared before exec); -1 when it failed.
double PeakMebibytes(const std::vector<std::string>& command) {
    const std::string report = "/tmp/lzh_bench_peak";
    std::vector<std::string> timed{"/usr/bin/time", "-f", "%M", "-o", report};
    timed.insert(timed.end(), command.begin(), command.end());
    if (!RunProcess(timed, "/dev/null")) return -1;
    FILE* file = fopen(report.c_str(), "r");
    long kibibytes = -1;
    if (file && fscanf(file, "%ld", &kibibytes) != 1) kibibytes = -1;
    if (file) fclose(file);
    remove(report.c_str());
    return kibibytes < 0 ? -1 : kibibytes / 1024.0;
}

// A group's bytes in files, for `sfxpack decompress` and `gzip -dc` to
// decode as whole processes writing to /dev/null.
class ProcessInputs {
public:
    ProcessInputs(const Bytes& input, const Bytes& stream) {
        WriteWholeFile(plain_, input);
        WriteWholeFile(ours_, stream);
        ready_ = system(("gzip -9 -c " + plain_ + " > " + packed_).c_str()) == 0;
    }
    ~ProcessInputs() {
        remove(plain_.c_str());
        remove(packed_.c_str());
        remove(ours_.c_str());
    }
    void DecodeOurs() const { Run({Sfxpack(), "decompress", ours_}); }
    void DecodeGzip() const { Run({"gzip", "-dc", packed_}); }

private:
    void Run(const std::vector<std::string>& command) const {
        if (!ready_ || !RunProcess(command, "/dev/null")) fprintf(stderr, "failed: %s\n", command[0].c_str());
    }
    const std::string plain_ = "/tmp/lzh_bench_input", packed_ = plain_ + ".gz", ours_ = plain_ + ".lzh";
    bool ready_;
};

// Writes `bytes` of `sample` repeated to `path`.
void WriteRepeated(const std::string& path, const Bytes& sample, uint64_t bytes) {
    OutputFile out(path);
    for (uint64_t written = 0; written < bytes;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(sample.size(), bytes - written));
        out.Write(sample.data(), n);
        written += n;
    }
    out.Commit();
}

// The adaptive tree's update for each symbol of a stream, without decoding:
// what the decoder pays for the model, apart from walking it. (The decoder
// climbs the nodes its walk passed until one moves, a few per cent cheaper
// than this climb from the leaf.)
void ReplayUpdates(const std::vector<uint16_t>& symbols) {
    static lzh::HuffmanModel model;
    lzh::ResetModel(model);
    for (uint16_t symbol : symbols) lzh::UpdateModel(model, symbol);
}

// Build against compress on the same bytes at the default level, and the
// peak memory of sfxpack on a 1 GiB payload (at --fast, to keep the run
// short: memory does not depend on the level) and on a 200 MB stream.
void ToolFigures(const Bytes& sample) {
    const std::string folder = "/tmp/lzh_bench_payload", payload = folder + "/payload.bin";
    const std::string setup = "/tmp/lzh_bench_setup.exe", stream = "/tmp/lzh_bench_stream.lzh";
    const std::string stub = Sfxpack().substr(0, Sfxpack().rfind('/')) + "/../bin/launcher-i686.exe";
    if (system(("mkdir -p " + folder).c_str()) != 0) return;
    auto buildArguments = [&](const char* level) {
        std::vector<std::string> arguments{Sfxpack(), "build", "--quiet", "-o", setup, "--run", "payload.bin",
                                           "--stub", stub, folder};
        if (*level) arguments.insert(arguments.begin() + 2, level);
        return arguments;
    };

    WriteRepeated(payload, sample, sample.size());
    std::vector<double> fastest = FastestInTurn({
        [&] { RunProcess(buildArguments(""), "/dev/null"); },
        [&] { RunProcess({Sfxpack(), "compress", payload, stream}, "/dev/null"); },
    });
    const double build = fastest[0], compress = fastest[1];
    printf("\nsfxpack build against compress, default level, %zu bytes: %.2f s against %.2f s: %.2f (target 1.20)\n",
           sample.size(), build, compress, build / compress);

    WriteRepeated(payload, sample, 1ull << 30);
    double buildPeak = PeakMebibytes(buildArguments("--fast"));
    double listPeak = PeakMebibytes({Sfxpack(), "list", setup});
    double testPeak = PeakMebibytes({Sfxpack(), "test", setup});
    double extractPeak = PeakMebibytes({Sfxpack(), "extract", setup, "-C", folder + "/out"});
    printf("1 GiB payload, peak memory: build %.1f MiB, list %.1f MiB, test %.1f MiB, extract %.1f MiB (target 64 MiB)\n",
           buildPeak, listPeak, testPeak, extractPeak);
    if (truncate(payload.c_str(), 200000000) == 0) {
        double compressPeak = PeakMebibytes({Sfxpack(), "compress", "--fast", payload, stream});
        double decompressPeak = PeakMebibytes({Sfxpack(), "decompress", stream, "/dev/null"});
        printf("200 MB stream, peak memory: compress %.1f MiB, decompress %.1f MiB (target 64 MiB)\n", compressPeak,
               decompressPeak);
    }
    if (system(("rm -rf " + folder + " " + setup + " " + stream).c_str()) != 0) fprintf(stderr, "clean-up failed\n");
}

}  // namespace

int main() {
    const double gigahertz = CoreGigahertz();
    printf("core clock, measured: %.2f GHz\n", gigahertz);
    size_t totalInput = 0, totalDeflate = 0;
    double totalOurs = 0, totalZlib = 0, totalProcess = 0, totalGzip = 0;
    size_t totalLevel[4] = {};
    Bytes memorySample;
    for (const auto& group : kCorpus) {
        Bytes input;
        for (const char* file : group.files) {
            try {
                Bytes bytes = ReadWholeFile(std::string(group.folder) + file);
                input.insert(input.end(), bytes.begin(), bytes.end());
            } catch (const std::exception& error) {
                fprintf(stderr, "skipped: %s\n", error.what());
            }
        }
        printf("\n%s: %zu files, %zu bytes\n", group.group, group.files.size(), input.size());
        totalInput += input.size();

        Bytes deflated = Deflate(input);
        totalDeflate += deflated.size() + 18;  // gzip's header and trailer
        Bytes defaultStream;
        for (int i = 0; i < 4; ++i) {
            Bytes stream;
            auto start = Clock::now();
            stream = lzh::Compress(input.data(), input.size(), kLevels[i].settings);
            double seconds = Seconds(start);
            totalLevel[i] += stream.size();
            printf("  encode %-34s %10zu bytes (%5.1f%%)  %7.1f MB/s\n", kLevels[i].name, stream.size(),
                   100.0 * stream.size() / input.size(), MegabytesPerSecond(input.size(), seconds));
            if (i == 1) defaultStream = stream;
        }
        printf("  gzip -9 (zlib level 9)                    %10zu bytes (%5.1f%%)\n", deflated.size() + 18,
               100.0 * (deflated.size() + 18) / input.size());

        // In this process, each into memory already touched; and as whole
        // processes, each writing to /dev/null.
        Bytes decoded, inflated(input.size());
        decoded.reserve(input.size());
        ProcessInputs files(input, defaultStream);
        std::vector<uint16_t> symbolList;
        ReferenceDecode(defaultStream, true, nullptr, &symbolList);
        const size_t symbols = symbolList.size();
        std::vector<double> fastest = FastestInTurn({
            [&] { DecodeStreamInto(defaultStream, &decoded); },
            [&] { Inflate(deflated, &inflated); },
            [&] { files.DecodeOurs(); },
            [&] { files.DecodeGzip(); },
            [&] { ReplayUpdates(symbolList); },
        });
        const double ours = fastest[0], zlib = fastest[1], process = fastest[2], gzip = fastest[3];
        const double update = fastest[4];
        // Apart: its output grows a new vector every run, and memory churned
        // like that slows the runs that follow it.
        const double plain = FastestInTurn({[&] { ReferenceDecode(defaultStream, true); }})[0];
        if (decoded != input) printf("  DECODED BYTES DIFFER\n");
        printf("  decode in process: ours %7.1f MB/s, zlib inflate %7.1f MB/s: ratio %.2f\n",
               MegabytesPerSecond(input.size(), ours), MegabytesPerSecond(input.size(), zlib), zlib / ours);
        printf("  decoder per symbol (%zu symbols, %.2f bytes each): %.1f ns, about %.0f cycles; "
               "the plain decoder %.1f ns (%.2f times ours)\n",
               symbols, static_cast<double>(input.size()) / symbols, ours * 1e9 / symbols,
               ours * gigahertz * 1e9 / symbols, plain * 1e9 / symbols, plain / ours);
        printf("  the tree's update alone, replayed from the symbols: %.1f ns per symbol, %.0f%% of the decoder's time\n",
               update * 1e9 / symbols, 100.0 * update / ours);
        printf("  decode as processes: sfxpack decompress %7.1f MB/s, gzip -dc %7.1f MB/s: ratio %.2f; "
               "sfxpack decompress at %.2f of the in-process figure (target 0.90)\n",
               MegabytesPerSecond(input.size(), process), MegabytesPerSecond(input.size(), gzip), gzip / process,
               ours / process);
        totalOurs += ours;
        totalZlib += zlib;
        totalProcess += process;
        totalGzip += gzip;
        if (memorySample.empty()) memorySample = input;
    }
    printf("\ntotal: %zu bytes; gzip -9 %zu\n", totalInput, totalDeflate);
    for (int i = 0; i < 4; ++i) printf("  %-34s %10zu bytes\n", kLevels[i].name, totalLevel[i]);
    printf("decode over the whole corpus, in process: ours %.1f MB/s, zlib inflate %.1f MB/s: ratio %.2f\n",
           MegabytesPerSecond(totalInput, totalOurs), MegabytesPerSecond(totalInput, totalZlib), totalZlib / totalOurs);
    printf("decode over the whole corpus, as processes: sfxpack decompress %.1f MB/s, gzip -dc %.1f MB/s: ratio %.2f; "
           "sfxpack decompress at %.2f of in process (target 0.90)\n",
           MegabytesPerSecond(totalInput, totalProcess), MegabytesPerSecond(totalInput, totalGzip),
           totalGzip / totalProcess, totalOurs / totalProcess);
    printf("best against the greedy whole-window parse: %.2f%% smaller (target 3%%)\n",
           100.0 * (1.0 - static_cast<double>(totalLevel[2]) / totalLevel[3]));
    ToolFigures(memorySample);
    return 0;
}
