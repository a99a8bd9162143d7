/*
 * Runs benchmark work in child processes and gathers what they report into a Collector. Each of
 * the three entry points builds a command line, hands it to runChild, which waits for the child to
 * end, and parses the result from a file or from captured output. They return an empty string on
 * success and otherwise the reason. Files pass through a WorkDir, whose destructor deletes them,
 * so they must be parsed while it is in scope.
 */
#include "bench/processes.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace zvbench {

const char kHeapChildFlag[] = "--zv_heap_child";
const char kCountChildFlag[] = "--zv_count_child";
// The flags ending in "=" get their value appended directly.
const char kTimingChildFlag[] = "--zv_timing_child=";
const char kHeapShiftFlag[] = "--zv_heap_shift=";
const char kCountCalibration[] = "count/empty_loop/calibration";

// With out null the child shares this process's stdout; otherwise its output replaces the contents
// of out. Only a normal exit with status 0 counts as success.
bool runChild(const std::string& path, const std::vector<std::string>& args, std::string* out,
              std::string& error) {
    int fds[2] = {-1, -1};
    if (out != nullptr && pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    // Puts text buffered so far ahead of whatever the child writes to the same stdout.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        if (out != nullptr) {
            close(fds[0]);
            close(fds[1]);
        }
        error = "fork failed";
        return false;
    }
    if (pid == 0) {
        if (out != nullptr) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
        }
        // The pointers borrow from path and args, which live on in the child until execv replaces
        // it. The list must end in a null pointer.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the parent reports status 127.
        _exit(127);
    }
    if (out != nullptr) {
        // While the parent held this end open, read would never see end of file. The pipe is
        // drained before waitpid, since a child blocked on a full pipe could not exit.
        close(fds[1]);
        out->clear();
        char chunk[4096];
        ssize_t n;
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0) {
            out->append(chunk, static_cast<std::size_t>(n));
        }
        close(fds[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status, so the message then omits the number.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = path + " failed" +
                (WIFEXITED(status) ? " with status " + std::to_string(WEXITSTATUS(status)) : "");
        return false;
    }
    return true;
}

std::string selfPath() {
    char self[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n <= 0 ? std::string() : std::string(self, static_cast<std::size_t>(n));
}

namespace {

// An executable beside this one, or empty.
std::string sibling(const char* name) {
    const std::string self = selfPath();
    if (self.empty()) return std::string();
    // Keeps the slash: "/a/b/self" gives "/a/b/" plus the name.
    const std::string path = self.substr(0, self.rfind('/') + 1) + name;
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// An executable on the PATH, or empty.
std::string onPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry stands for the current directory.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
}

// A new directory for the children's files, removed with what it holds.
class WorkDir {
public:
    WorkDir() {
        // mkdtemp fills in the X's in place, hence a writable array. On failure the path stays
        // empty, which callers must check.
        char name[] = "/tmp/zv_bench.XXXXXX";
        if (mkdtemp(name) != nullptr) m_path = name;
    }
    ~WorkDir() {
        if (m_path.empty()) return;
        // rmdir removes only an empty directory, so the files go first.
        for (const std::string& f : files()) std::remove((m_path + "/" + f).c_str());
        rmdir(m_path.c_str());
    }
    const std::string& path() const { return m_path; }
    // Bare names, without the directory, in whatever order readdir gives.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(m_path.c_str())) {
            while (const dirent* e = readdir(d)) {
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            }
            closedir(d);
        }
        return names;
    }

private:
    std::string m_path;
};

}  // namespace

std::string runTimingProcesses(int count, const std::vector<std::string>& args, Collector& results,
                               std::vector<int>& shifts) {
    const WorkDir dir;
    if (dir.path().empty()) return "no directory for the timing processes' results";
    std::mt19937 random(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Up to a page, in the heap's granules of 16 bytes, each process in a
    // share of the page of its own: the offsets within a page spread.
    const int granules = 256;
    std::vector<std::map<std::string, Result> > processes;
    shifts.clear();
    for (int i = 0; i < count; ++i) {
        // With 4 processes, the second draws from granules 64 to 127, so its shift lies between
        // 1040 and 2048 bytes. The added 1 keeps a shift from being zero.
        const int from = i * granules / count;
        const int to = (i + 1) * granules / count;
        // With more than 256 processes a share can be empty; max then keeps the range valid at one
        // value.
        std::uniform_int_distribution<int> share(from, std::max(from, to - 1));
        const int shift = 16 * (1 + share(random));
        shifts.push_back(shift);
        const std::string file = dir.path() + "/results-" + std::to_string(i);
        std::vector<std::string> childArgs = args;
        childArgs.push_back(kTimingChildFlag + file);
        childArgs.push_back(kHeapShiftFlag + std::to_string(shift));
        std::printf("== timing process %d of %d, its heap moved by %d bytes\n", i + 1, count,
                    shift);
        std::string error;
        // One child runs at a time. The first failure returns before the merge, so results gets
        // nothing from the earlier ones.
        if (!runChild(selfPath(), childArgs, nullptr, error)) return error;
        std::ifstream in(file.c_str());
        processes.push_back(Collector::readResults(in));
    }
    results.merge(processes);
    return std::string();
}

std::string countHeapBlocks(Collector& results, const std::string& filter) {
    const std::string path = sibling("zv_bench_heap");
    if (path.empty()) return "no zv_bench_heap beside this executable (a sanitizer build has none)";
    std::vector<std::string> args = {kHeapChildFlag};
    if (!filter.empty()) args.push_back("--benchmark_filter=" + filter);
    std::string out, error;
    if (!runChild(path, args, &out, error)) return error;
    std::istringstream in(out);
    // The child's captured stdout must hold the results in the form readResults parses.
    for (const auto& entry : Collector::readResults(in)) {
        results.addHeap(entry.first, entry.second.counters);
    }
    return std::string();
}

std::string countInstructions(Collector& results, const std::string& filter) {
#ifndef ZV_BENCH_HAVE_CALLGRIND
    (void)results;
    (void)filter;
    return "built without valgrind's callgrind.h";
#else
    const std::string valgrind = onPath("valgrind");
    if (valgrind.empty()) return "no valgrind on the PATH";
    const WorkDir dir;
    if (dir.path().empty()) return "no directory for callgrind's files";
    // Arguments before selfPath() go to valgrind, the rest to the child. Collection starts
    // switched off, so the child must turn it on around what it counts. The calibration loop is
    // added to any filter because its count is needed below, and the parentheses keep alternatives
    // in the caller's filter together.
    const std::vector<std::string> args = {"--tool=callgrind",
                                           "-q",
                                           "--collect-atstart=no",
                                           "--callgrind-out-file=" + dir.path() + "/callgrind.out",
                                           selfPath(),
                                           kCountChildFlag,
                                           "--benchmark_filter=(" +
                                               (filter.empty() ? std::string(".") : filter) +
                                               ")|^" + kCountCalibration + "/"};
    // Every symbol bound before the first loop: a lazy binding would fall in
    // the loop of the benchmark that first calls through it.
    const char* bindNow = std::getenv("LD_BIND_NOW");
    // Copied, because setenv may invalidate the string getenv returned; afterwards bindNow only
    // tells whether the variable was set.
    const std::string before = bindNow != nullptr ? bindNow : "";
    setenv("LD_BIND_NOW", "1", 1);
    std::string out, error;
    const bool ran = runChild(valgrind, args, &out, error);
    // Restored before the result is checked, so a failed run leaves the environment as it was too.
    if (bindNow != nullptr) {
        setenv("LD_BIND_NOW", before.c_str(), 1);
    } else {
        unsetenv("LD_BIND_NOW");
    }
    if (!ran) return "callgrind run: " + error;
    // A file per benchmark, dumped at its end under its name.
    std::map<std::string, double> counts;
    const std::string trigger = "desc: Trigger: Client Request: ";
    for (const std::string& f : dir.files()) {
        std::ifstream in((dir.path() + "/" + f).c_str());
        std::string line, name;
        // Negative marks a file without a total, so a count of zero still passes.
        double total = -1;
        while (std::getline(in, line)) {
            if (line.compare(0, trigger.size(), trigger) == 0) {
                name = line.substr(trigger.size());
            } else if (line.compare(0, 8, "summary:") == 0 || line.compare(0, 7, "totals:") == 0) {
                total = std::atof(line.c_str() + line.find(':') + 1);
            }
        }
        // Files lacking a trigger name or a total are passed over. The division turns a total into
        // a count per iteration.
        if (!name.empty() && total >= 0) counts[name] = total / kCountIterations;
    }
    const auto calibration = counts.find(kCountCalibration);
    if (calibration == counts.end()) return "callgrind wrote no count of the empty loop";
    for (const auto& c : counts) {
        if (c.first != kCountCalibration) {
            // Takes off the loop's own cost: 105 per iteration against 5 for the empty loop leaves
            // 100.
            results.addInstructions(c.first, c.second - calibration->second);
        }
    }
    return std::string();
#endif
}

}  // namespace zvbench
