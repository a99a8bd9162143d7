/*
 * Turns the collected benchmark results into the printed report and its data files, and counts the
 * goals missed. printTable makes one Judge and passes it from section to section; a section finds
 * its results in the Collector by name, formats them with small helpers such as ns, blocks and
 * ratio, and asks the Judge for a verdict wherever there is a goal. A section whose results are
 * absent from the run prints nothing, so a filtered run gives a shorter report. Within the helpers
 * a negative number stands for "not measured" and is shown as "-". The count of misses is complete
 * only after the last section has run, and printTable returns it.
 */
#include <dlfcn.h>
#include <elf.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "bench/counting_allocator.h"
#include "bench/results.h"
#include "zelvane/connect.h"

namespace zvbench {

namespace {

// "AMD EPYC (family 26, model 2), 15 logical cores, a KVM guest": what
// /proc/cpuinfo says of the first core.
std::string machine() {
    // If the file can't be opened, the loop below reads nothing and the text keeps its defaults:
    // "unknown CPU" and the core count, without family, model or the note on a virtual machine.
    std::ifstream in("/proc/cpuinfo");
    std::string line, model = "unknown CPU", family, number;
    bool guest = false;
    // Skips the colon and the blank after it: in "cpu family\t: 26" the colon is at index 11, so
    // the text from index 13, "26", is returned. The lambda holds a reference to line, so it works
    // on whichever line was read last.
    const auto value = [&line] {
        const std::string::size_type colon = line.find(':');
        return colon == std::string::npos ? std::string() : line.substr(colon + 2);
    };
    while (std::getline(in, line)) {
        if (line.empty()) break;  // the first core only
        if (line.compare(0, 10, "model name") == 0) {
            model = value();
        } else if (line.compare(0, 10, "cpu family") == 0) {
            // The model number's line starts with the same five letters as the model name's, so
            // the longer key has to be tested first. The colon's place is a second guard:
            // "model\t\t: 2" has it at index 7, below 8, while "model name\t: " has it at 11.
            family = value();
        } else if (line.compare(0, 5, "model") == 0 && line.find(':') < 8) {
            number = value();
        } else if (line.compare(0, 5, "flags") == 0) {
            // The blanks added at both ends let the first and the last flag match as well, and the
            // blanks in the search text keep a longer flag that merely contains the word from
            // matching.
            guest = (" " + value() + " ").find(" hypervisor ") != std::string::npos;
        }
    }
    std::string text = model;
    if (!family.empty()) text += " (family " + family + ", model " + number + ")";
    // This count comes from the standard library and not from the lines read above. It may be 0
    // where the platform can't tell.
    text += ", " + std::to_string(std::thread::hardware_concurrency()) + " logical cores";
    if (guest) text += ", a virtual machine";
    return text;
}

// Clang defines __GNUC__ too, so it has to be tested first; the other way round a clang build
// would be reported as g++.
std::string compiler() {
#if defined(__clang__)
    return std::string("clang++ ") + __clang_version__;
#elif defined(__GNUC__)
    return std::string("g++ ") + __VERSION__;
#else
    return "unknown";
#endif
}

// Rounds for display only, so verdicts have to be made on the unrounded value. snprintf cuts a
// text that would not fit the 64 characters instead of writing past them.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// One decimal for a time, or "-" for a result the run does not have, so that callers can pass on
// what find returned without a test of their own.
std::string ns(const Result* r) { return r ? fixed(r->ns, 1) : "-"; }

// Returns -1 both for an absent result and for a result without this counter, so a counter that
// can itself be negative can't be read through here. heapCounter below does the same for the
// counts of the heap run.
double counter(const Result* r, const char* name) {
    if (r == nullptr) return -1;
    const std::map<std::string, double>::const_iterator it = r->counters.find(name);
    return it == r->counters.end() ? -1 : it->second;
}

double heapCounter(const Result* r, const char* name) {
    if (r == nullptr) return -1;
    const std::map<std::string, double>::const_iterator it = r->heap.find(name);
    return it == r->heap.end() ? -1 : it->second;
}

// "new+malloc" blocks per operation, from the heap-count run.
std::string blocks(const Result* r) {
    // Both counts are needed: with only one of them the cell is "-", since half a sum would read
    // as a measured number. Counts of 2 and 1 give "2+1".
    const double news = heapCounter(r, "new");
    const double mallocs = heapCounter(r, "malloc");
    if (news < 0 || mallocs < 0) return "-";
    return fixed(news, 0) + "+" + fixed(mallocs, 0);
}

// Ratios judged against their goals; counts the goals missed. A smoke run's
// times are too brief to judge by: then the ratios are shown bare.
class Judge {
public:
    // One Judge serves the whole report, since the total of misses is kept in it. Each call that
    // judges may add to that total, so a goal should be asked about once and the returned text
    // reused, not asked for again.
    explicit Judge(bool judging) : m_judging(judging) {}

    // "1.43 MISS" for a ratio that must stay at most `limit`.
    std::string atMost(const Result* a, const Result* b, double limit) {
        // A ratio without both sides is shown as "-" and counts neither as met nor as missed, so a
        // filtered run is not charged for what it left out. The test of the divisor keeps a zero
        // time from giving an infinite ratio.
        if (a == nullptr || b == nullptr || b->ns <= 0) return "-";
        return verdict(a->ns / b->ns, a->ns / b->ns <= limit);
    }
    std::string atLeast(double value, double limit) { return verdict(value, value >= limit); }
    std::string atMostValue(double value, double limit) { return verdict(value, value <= limit); }
    // " ok" or " MISS" after what was checked; nothing when not judging.
    std::string check(bool ok) {
        if (!m_judging) return "";
        if (!ok) ++m_missed;
        return ok ? " ok" : " MISS";
    }
    int missed() const { return m_missed; }
    bool judging() const { return m_judging; }

private:
    // The caller compares the unrounded value and only the text is rounded, so a ratio of 1.052
    // against a goal of 1.05 appears as "1.05 MISS". When not judging, the bare number is returned
    // and the count stays at 0.
    std::string verdict(double value, bool ok) {
        if (!m_judging) return fixed(value, 2);
        if (!ok) ++m_missed;
        return fixed(value, 2) + (ok ? " ok" : " MISS");
    }
    bool m_judging;
    int m_missed = 0;
};

// For the columns that have no goal: the same quotient as Judge::atMost, but without a verdict and
// without touching the count of misses.
std::string ratio(const Result* a, const Result* b) {
    return a && b && b->ns > 0 ? fixed(a->ns / b->ns, 2) : "-";
}

// The goals are set for a small message (HGTLoginReq, 4 fields) and for the
// larger ones (37 and 43 fields).
const std::size_t kSmallMessage = 4;

// One row of the encode and decode table. The name is the middle link: together with a message's
// label and a side ("library", "hand", "libbson" and so on) it makes the key the result is looked
// up by, so it must match the name the benchmark was registered with.
struct Codec {
    const char* name;
    const char* title;
    const char* layout;    // the fixed binary layout's benchmark
    double handGoalSmall;  // largest ratio to the hand-written code
    double handGoalLarge;
    double libbsonGoal;  // largest ratio to libbson; 0: none
    bool encode;
};

// The goals here are what is judged, while the notes printed under the table spell the same
// numbers out as text; a change to one needs a change to the other. The named and the compact form
// are set against the same binary layout, and the half samples against a layout benchmark of their
// own.
const Codec kCodecs[] = {
    {"encode_named", "encode, named", "encode_binary", 1.10, 1.05, 0.25, true},
    {"encode_compact", "encode, compact", "encode_binary", 1.10, 1.05, 0.25, true},
    {"encode_named_half", "encode, named, half", "encode_binary_half", 1.10, 1.05, 0, true},
    {"encode_compact_half", "encode, compact, half", "encode_binary_half", 1.10, 1.05, 0, true},
    {"decode_named", "decode, named", "decode_binary", 1.10, 1.15, 0.67, false},
    {"decode_compact", "decode, compact", "decode_binary", 1.10, 1.15, 0.67, false},
};

// One row of the table of plain operations, which has a single goal for all message sizes, unlike
// Codec.
struct Plain {
    const char* name;
    const char* title;
    double goal;
};

const Plain kPlainOperations[] = {
    {"copy_construct", "copy constructor", 1.10},
    {"copy_method", "copy()", 1.10},
    {"assign", "operator=", 1.25},
    {"compare", "operator==", 1.10},
};

const double kFromBytesGoal = 1.05;
const double kThreadShareGoal = 0.90;
// The last entry must be the largest: printThreads takes the last one as the row to judge, and its
// printed notes speak of 8 threads. The entry 1 is needed as well, as the base of the speed-ups.
const int kThreadCounts[] = {1, 2, 4, 8};

// True when the run has a result for any of the operations on any of the
// messages: a filtered run leaves out the sections it has nothing for.
template <class Op>
bool anyResult(const Collector& results, const Op& ops, const std::vector<Message>& messages) {
    // Only the library's side is looked for, so a run filtered down to another side alone leaves
    // the section out. The operations' type is a template parameter because each table has its own
    // struct; all that is used of it is a member called name.
    for (const auto& op : ops) {
        for (const Message& m : messages) {
            if (results.find(nameOf(op.name, m.label, "library")) != nullptr) return true;
        }
    }
    return false;
}

void printCodecs(const Collector& results, const std::vector<Message>& messages, Judge& judge) {
    if (!anyResult(results, kCodecs, messages)) return;
    // The header and the rows share this format, which keeps the columns aligned. That is why
    // every cell, numbers included, is turned into a string first. The strings are temporaries
    // that live until the end of the printf call, so passing their c_str() there is valid.
    const char* const format = "%-21s %-21s %6s %8s %8s %8s %8s %8s  %-10s %-11s %8s %7s %8s %8s\n";
    std::printf(format, "operation", "message", "fields", "library", "hand", "builder", "libbson",
                "binary", "lib/hand", "lib/libbson", "ns/field", "x bytes", "lib blks", "hand blk");
    for (const Codec& op : kCodecs) {
        for (const Message& m : messages) {
            const Result* lib = results.find(nameOf(op.name, m.label, "library"));
            const Result* hand = results.find(nameOf(op.name, m.label, "hand"));
            const Result* builder = results.find(nameOf(op.name, m.label, "builder"));
            const Result* libbson = results.find(nameOf(op.name, m.label, "libbson"));
            const Result* layout = results.find(nameOf(op.layout, m.label, "layout"));
            const Result* bytes = results.find(nameOf(op.name, m.label, "bytes"));
            // A row is worth printing with either main side; the cells of the other sides then
            // show "-".
            if (lib == nullptr && hand == nullptr) continue;
            // The limit is inclusive: a message of 4 fields is held to the small goal, one of 37
            // to the large one. For decode_named that is 1.10 against 1.15.
            const double handGoal = m.fields <= kSmallMessage ? op.handGoalSmall : op.handGoalLarge;
            // The verdicts are made while the arguments are evaluated, so printing a row is also
            // what counts its misses. A libbson goal of 0 selects the unjudged ratio. The column
            // of times over a memcpy is empty for decoding, where it doesn't apply, and also when
            // the memcpy was not timed.
            std::printf(format, op.title, m.label.c_str(), std::to_string(m.fields).c_str(),
                        ns(lib).c_str(), ns(hand).c_str(), ns(builder).c_str(), ns(libbson).c_str(),
                        ns(layout).c_str(), judge.atMost(lib, hand, handGoal).c_str(),
                        op.libbsonGoal > 0 ? judge.atMost(lib, libbson, op.libbsonGoal).c_str()
                                           : ratio(lib, libbson).c_str(),
                        lib ? fixed(lib->ns / static_cast<double>(m.fields), 2).c_str() : "-",
                        op.encode && lib && bytes && bytes->ns > 0
                            ? fixed(lib->ns / bytes->ns, 1).c_str()
                            : "",
                        blocks(lib).c_str(), blocks(hand).c_str());
        }
    }
    std::printf(
        "half: every other field (positions 1, 3, 5, ...) at its default, the rest as in\n"
        "the full sample. goals: lib/hand <= 1.10 at 4 fields, <= 1.05 at 37 and 43\n"
        "(encode, all four rows), <= 1.10 at 4 and <= 1.15 at 37 and 43 (decode);\n"
        "lib/libbson <= 0.25 (encode) and <= 0.67 (decode) of the full sample\n\n");
}

void printFromBytes(const Collector& results, const std::vector<Message>& messages, Judge& judge) {
    struct Op {
        const char* name;
    };
    // The names are wrapped in a struct only because anyResult reads a member called name. They
    // must stay the same as the first column of forms below.
    const Op ops[] = {{"from_bytes_named"}, {"from_bytes_compact"}};
    if (!anyResult(results, ops, messages)) return;
    const char* const format = "%-24s %-21s %6s %8s %8s %8s  %-11s %8s\n";
    std::printf(format, "bytes from a peer", "message", "fields", "library", "hand", "checked",
                "lib/checked", "lib/hand");
    // Each row holds the benchmark that starts from raw bytes, the decode it is compared with, and
    // the title. The comparison is with the library's own decode of the same form, so the ratio
    // shows what the checking adds, whatever the decode itself costs.
    const char* const forms[][3] = {
        {"from_bytes_named", "decode_named", "createFromBytes, named"},
        {"from_bytes_compact", "decode_compact", "createFromBytes, compact"}};
    for (const auto& form : forms) {
        for (const Message& m : messages) {
            const Result* lib = results.find(nameOf(form[0], m.label, "library"));
            const Result* hand = results.find(nameOf(form[0], m.label, "hand"));
            const Result* checked = results.find(nameOf(form[1], m.label, "library"));
            if (lib == nullptr) continue;
            std::printf(format, form[2], m.label.c_str(), std::to_string(m.fields).c_str(),
                        ns(lib).c_str(), ns(hand).c_str(), ns(checked).c_str(),
                        judge.atMost(lib, checked, kFromBytesGoal).c_str(),
                        ratio(lib, hand).c_str());
        }
    }
    std::printf(
        "hand: the hand validator, then the expected-next read; checked: the library's\n"
        "decode of the same document without a check; goal lib/checked <= 1.05\n\n");
}

void printPlainOperations(const Collector& results, const std::vector<Message>& messages,
                          Judge& judge) {
    // The genKey benchmark belongs to this section but is in no table of operations, so it is
    // asked for separately; a run with genKey alone still gets the header and its row.
    if (!anyResult(results, kPlainOperations, messages) &&
        results.find("genKey/HGTQueryDeliveryResp/library") == nullptr) {
        return;
    }
    const char* const format = "%-21s %-21s %6s %8s %8s  %-10s %8s %8s %8s\n";
    std::printf(format, "operation", "message", "fields", "library", "hand", "lib/hand", "ns/field",
                "lib blks", "hand blk");
    for (const Plain& op : kPlainOperations) {
        for (const Message& m : messages) {
            const Result* lib = results.find(nameOf(op.name, m.label, "library"));
            const Result* hand = results.find(nameOf(op.name, m.label, "hand"));
            if (lib == nullptr && hand == nullptr) continue;
            std::printf(format, op.title, m.label.c_str(), std::to_string(m.fields).c_str(),
                        ns(lib).c_str(), ns(hand).c_str(), judge.atMost(lib, hand, op.goal).c_str(),
                        lib ? fixed(lib->ns / static_cast<double>(m.fields), 2).c_str() : "-",
                        blocks(lib).c_str(), blocks(hand).c_str());
        }
    }
    const Result* keyLib = results.find("genKey/HGTQueryDeliveryResp/library");
    const Result* keyHand = results.find("genKey/HGTQueryDeliveryResp/hand");
    // This row is written by hand, its field count of "8" included, because the benchmark exists
    // for one message only. It has no goal, so it uses ratio, and the column of ns per field is
    // left empty.
    if (keyLib != nullptr) {
        std::printf(format, "genKey", "HGTQueryDeliveryResp", "8", ns(keyLib).c_str(),
                    ns(keyHand).c_str(), ratio(keyLib, keyHand).c_str(), "", blocks(keyLib).c_str(),
                    blocks(keyHand).c_str());
    }
    std::printf(
        "goals lib/hand <= 1.10 (copy constructor, copy(), operator==), <= 1.25\n"
        "(operator=); genKey: no goal\n");
    std::printf("memcpy of the encoded document, ns (named / compact):\n");
    // The first index chooses the full or the half sample, the second the named or the compact
    // form. These are the times that printCodecs divides the library's encode time by.
    const char* const halves[][2] = {{"encode_named", "encode_compact"},
                                     {"encode_named_half", "encode_compact_half"}};
    for (const Message& m : messages) {
        std::printf("  %-21s", m.label.c_str());
        for (int half = 0; half < 2; ++half) {
            const Result* named = results.find(nameOf(halves[half][0], m.label, "bytes"));
            const Result* compact = results.find(nameOf(halves[half][1], m.label, "bytes"));
            std::printf("  %s %s / %s", half ? "half" : "full", ns(named).c_str(),
                        ns(compact).c_str());
        }
        std::printf("\n");
    }
    std::printf("\n");
}

// The CPUs this process may run on.
int allowedCpus() {
    // The affinity mask is what counts here, not the number of CPUs in the machine: a run pinned
    // to 4 of 16 CPUs can't speed up eightfold. If the mask can't be read the answer is 1, which
    // leaves the 8-thread goal unjudged instead of reporting a miss that may not be one.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

void printThreads(const Collector& results, Judge& judge) {
    struct Kind {
        const char* name;
        const char* title;
        bool judged;  // at the most threads
    };
    // The control loop must stay first: its speed-up is the divisor for the shares of all the
    // other kinds in the same row. The flag marks the kinds that have a goal, and it takes effect
    // only in the row with the most threads.
    const Kind kinds[] = {
        {"control", "control", false},           {"codec", "enc+dec", true},
        {"copy_own", "copy() own", true},        {"copy_hand_own", "hand own", false},
        {"copy_shared", "copy() shared", false}, {"copy_hand_shared", "hand shared", false}};
    const int n = sizeof kinds / sizeof kinds[0];
    // The control loop at one thread is the base of every share, so without it the whole section
    // is left out.
    if (results.find("threads/control/1") == nullptr) return;
    const int cpus = allowedCpus();
    // Lines built whole, so that none ends in blanks.
    const auto emit = [](std::string line) {
        // For a line of blanks only, find_last_not_of returns npos, and adding 1 wraps it to 0, so
        // the line is emptied as intended.
        line.erase(line.find_last_not_of(' ') + 1);
        std::printf("%s\n", line.c_str());
    };
    const auto cell = [](const char* format, const std::string& a, const std::string& b,
                         const std::string& c) {
        char text[128];
        std::snprintf(text, sizeof text, format, a.c_str(), b.c_str(), c.c_str());
        return std::string(text);
    };
    // A cell is 26 characters wide: " |", then 7, 5 and 10 with a blank between them. The
    // heading's cell, " | " and 23, has the same width, and the row label of 7 matches "threads";
    // changing one width means changing the others.
    const char* const cellFormat = " |%7s %5s %-10s";
    std::string head = "threads", under = "       ";
    for (int i = 0; i < n; ++i) {
        head += cell(" | %-23s%s%s", kinds[i].title, "", "");
        under += cell(cellFormat, "ns", "speed", i == 0 ? "" : "share");
    }
    emit(head);
    emit(under);
    for (int count : kThreadCounts) {
        const bool most =
            count == kThreadCounts[sizeof kThreadCounts / sizeof kThreadCounts[0] - 1];
        char first[16];
        std::snprintf(first, sizeof first, "%-7d", count);
        std::string line = first;
        // Starts at 1 so that the division below is defined even when this thread count has no
        // control result; the share is then the plain speed-up. It is set afresh for each row,
        // since every thread count has its own control.
        double control = 1;
        for (int i = 0; i < n; ++i) {
            const std::string prefix = std::string("threads/") + kinds[i].name + "/";
            const Result* base = results.find(prefix + "1");
            const Result* now = results.find(prefix + std::to_string(count));
            // The times are wall time per operation of all threads together, so perfect scaling
            // halves them when the threads double. Example: the control going from 10 ns to 2 ns
            // is a speed-up of 5, enc+dec going from 100 ns to 25 ns one of 4, and its share is 4
            // / 5 = 0.80, below the goal of 0.90.
            const double speedUp = now && base && now->ns > 0 ? base->ns / now->ns : 0;
            if (i == 0 && speedUp > 0) control = speedUp;
            const double share = speedUp / control;
            // A share of more threads than CPUs says nothing of the goal.
            const std::string verdict =
                now == nullptr            ? "-"
                : i == 0                  ? ""
                : most && kinds[i].judged ? (count <= cpus ? judge.atLeast(share, kThreadShareGoal)
                                                           : std::string("not judged"))
                                          : fixed(share, 2);
            line += cell(cellFormat, ns(now), fixed(speedUp, 2), verdict);
        }
        emit(line);
    }
    std::printf(
        "ns: wall time per operation of all threads together; speed: speed-up over 1\n"
        "thread; share: speed-up over the control loop's; goal at 8 threads: share >= 0.90\n"
        "for enc+dec and copy() own, judged only where the run may use as many CPUs\n"
        "(this one: %d). enc+dec: named encode and decode of HGTQueryDeliveryResp; own:\n"
        "each thread copies its own message (its own account record); shared: every\n"
        "thread copies one message, whose one account record all copies count, library\n"
        "and plain struct alike: no goal, see the notes\n\n",
        cpus);
}

// The line that fit draws through the costs of all types. Left at zeros it means that no line
// could be drawn.
struct Fit {
    double fixedCost = 0;  // ns at zero
    double slope = 0;      // ns per field or per byte
    double r2 = 0;         // share of the spread of the times that the line explains
};

// Least squares of time (second) against size (first).
Fit fit(const std::vector<std::pair<double, double> >& points) {
    Fit f;
    const double n = static_cast<double>(points.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& p : points) {
        sx += p.first;
        sy += p.second;
        sxx += p.first * p.first;
        sxy += p.first * p.second;
    }
    const double d = n * sxx - sx * sx;
    // With fewer than two points, or with all points at one size, d can't serve as a divisor and
    // no slope is defined, so the zeros are returned.
    if (n < 2 || d == 0) return f;
    f.slope = (n * sxy - sx * sy) / d;
    f.fixedCost = (sy - f.slope * sx) / n;
    const double mean = sy / n;
    double residual = 0, total = 0;
    for (const auto& p : points) {
        const double e = p.second - (f.fixedCost + f.slope * p.first);
        residual += e * e;
        total += (p.second - mean) * (p.second - mean);
    }
    // If all the times are equal there is no spread to explain; the share is then given as 0
    // instead of dividing by zero.
    f.r2 = total > 0 ? 1 - residual / total : 0;
    return f;
}

// The order matters to printTypes: odd positions are the compact form, which decides the byte
// count a cost is paired with, and position 2 is the decode whose heap blocks are shown.
const char* const kTypeOperations[][2] = {{"type_encode_named", "encode named"},
                                          {"type_encode_compact", "encode compact"},
                                          {"type_decode_named", "decode named"},
                                          {"type_decode_compact", "decode compact"}};

void printTypes(const Collector& results, const std::vector<TypeRow>& types,
                const std::string& typesFile, Judge& judge) {
    // Of the types the run has all four costs of (a filter may leave some out).
    std::vector<const TypeRow*> shown;
    for (const TypeRow& t : types) {
        const std::string id = std::to_string(t.structId);
        bool all = true;
        for (const auto& op : kTypeOperations) {
            all = all && results.find(nameOf(op[0], id, "library")) != nullptr;
        }
        if (all) shown.push_back(&t);
    }
    if (shown.empty()) return;
    std::ofstream out;
    if (!typesFile.empty()) {
        out.open(typesFile.c_str());
        out << "# struct_id\tname\tfields\tencode_named_ns\tencode_compact_ns\tdecode_named_ns"
               "\tdecode_compact_ns\tnamed_bytes\tcompact_bytes\n";
    }
    std::printf(
        "all types, ns per field (ns per message in the data file); fields: an account\n"
        "record counts as itself and its four texts; bytes: the document of each form;\n"
        "dec blks: heap blocks per decode\n");
    const char* const format = "%-9s %-34s %6s %6s %6s %9s %9s %9s %9s %8s\n";
    std::printf(format, "struct id", "type", "fields", "named", "comp", "enc named", "enc comp",
                "dec named", "dec comp", "dec blks");
    // Per operation: (fields, ns) and (document bytes, ns).
    std::vector<std::pair<double, double> > byFields[4], byBytes[4];
    for (const TypeRow* row : shown) {
        const TypeRow& t = *row;
        const std::string id = std::to_string(t.structId);
        double cost[4];
        for (int i = 0; i < 4; ++i) {
            cost[i] = results.find(nameOf(kTypeOperations[i][0], id, "library"))->ns;
            const bool compact = i % 2 == 1;
            byFields[i].push_back(std::make_pair(static_cast<double>(t.fields), cost[i]));
            byBytes[i].push_back(std::make_pair(
                static_cast<double>(compact ? t.compactBytes : t.namedBytes), cost[i]));
        }
        const double f = static_cast<double>(t.fields);
        const Result* decode = results.find(nameOf(kTypeOperations[2][0], id, "library"));
        const double decodeBlocks = heapCounter(decode, "new");
        // The numbers are printed directly here, so this format is a second one; its widths have
        // to follow the header's. Dividing by the field count is for this table only: the data
        // file and the fits use the whole message's cost.
        std::printf("%-9d %-34s %6zu %6zu %6zu %9.2f %9.2f %9.2f %9.2f %8s\n", t.structId,
                    t.name.c_str(), t.fields, t.namedBytes, t.compactBytes, cost[0] / f,
                    cost[1] / f, cost[2] / f, cost[3] / f,
                    decodeBlocks >= 0 ? fixed(decodeBlocks, 0).c_str() : "-");
        if (out) {
            out << t.structId << '\t' << t.name << '\t' << t.fields << '\t' << cost[0] << '\t'
                << cost[1] << '\t' << cost[2] << '\t' << cost[3] << '\t' << t.namedBytes << '\t'
                << t.compactBytes << '\n';
        }
    }
    std::printf(
        "\nleast-squares lines of ns per message, against fields and against the bytes of\n"
        "the document (R2: the share of the spread of the times the line explains)\n");
    int bytesBetter = 0;
    for (int i = 0; i < 4; ++i) {
        const Fit f = fit(byFields[i]);
        const Fit b = fit(byBytes[i]);
        // On a tie the fields are said to explain more, both in this count and in the words
        // printed on the row.
        if (b.r2 > f.r2) ++bytesBetter;
        std::printf(
            "%-15s %6.1f ns + %5.2f ns/field, R2 %.3f | %6.1f ns + %5.3f ns/byte, R2 %.3f"
            " | %s\n",
            kTypeOperations[i][1], f.fixedCost, f.slope, f.r2, b.fixedCost, b.slope, b.r2,
            b.r2 > f.r2 ? "bytes explain more" : "fields explain more");
    }
    std::printf("bytes explain the costs better in %d of 4 operations\n", bytesBetter);
    std::printf("\nagainst fields, an outlier lies above the line by more than its fixed cost\n");
    for (int i = 0; i < 4; ++i) {
        const std::vector<std::pair<double, double> >& points = byFields[i];
        const Fit f = fit(points);
        int outliers = 0;
        std::size_t worst = 0;
        // Lower than any real excess, so the first point always replaces it. There is at least one
        // point, because an empty list of types has already ended the function, so worst is a
        // valid index.
        double worstExcess = -1e300;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const double excess = points[k].second - (f.fixedCost + f.slope * points[k].first);
            // Example: on a line of 20 ns + 5 ns/field, a type of 10 fields is expected at 70 ns.
            // At 95 ns its excess is 25, more than 20, so it is an outlier; at 85 ns it is not.
            // The absolute value keeps the threshold from being negative when the fitted line
            // crosses zero below the axis.
            if (excess > std::fabs(f.fixedCost)) ++outliers;
            if (excess > worstExcess) {
                worstExcess = excess;
                worst = k;
            }
        }
        // An operation with outliers counts as one missed goal, however many there are.
        std::printf("%-15s largest excess %7.1f ns (%s); %d outlier(s)%s\n", kTypeOperations[i][1],
                    worstExcess, shown[worst]->name.c_str(), outliers,
                    judge.check(outliers == 0).c_str());
        // The points are gone through a second time because the summary line, which needs the
        // final count, is printed before the list of outliers.
        for (std::size_t k = 0; k < points.size(); ++k) {
            const double excess = points[k].second - (f.fixedCost + f.slope * points[k].first);
            if (excess > std::fabs(f.fixedCost)) {
                std::printf("    %-34s %3zu fields %7.1f ns over the line\n",
                            shown[k]->name.c_str(), shown[k]->fields, excess);
            }
        }
    }
    std::printf("\n");
}

// The library, hand and libbson costs of the three messages for the plot, at
// the field count the plot uses.
void writeMessages(const Collector& results, const std::vector<Message>& messages,
                   const std::string& file) {
    // An empty file name means that no data for the plot was asked for.
    if (file.empty()) return;
    std::ofstream out(file.c_str());
    out << "# message\tfields";
    const char* const ops[] = {"encode_named", "encode_compact", "decode_named", "decode_compact"};
    const char* const sides[] = {"library", "hand", "libbson"};
    for (const char* op : ops) {
        for (const char* side : sides) out << '\t' << op << '_' << side << "_ns";
    }
    out << '\n';
    for (const Message& m : messages) {
        // The loops here nest just as in the header line above, operation outside and side inside,
        // so each value falls under its own column name.
        out << m.label << '\t' << m.elements;
        for (const char* op : ops) {
            for (const char* side : sides) {
                const Result* r = results.find(nameOf(op, m.label, side));
                out << '\t';
                if (r) {
                    out << r->ns;
                } else {
                    // A placeholder keeps the number of columns the same on each line: the label,
                    // the count and 4 * 3 = 12 times. NaN can't be mistaken for a measured time.
                    out << "NaN";
                }
            }
        }
        out << '\n';
    }
}

void printRegistration(const Collector& results, Judge& judge) {
    const Result* reg = results.find("registration/both_links/library");
    if (reg == nullptr) return;
    // The result is in nanoseconds, so 1e6 of them make a millisecond: 3200000 becomes 3.20 ms,
    // which meets the goal. The comparison is strict, so exactly 5 ms is a miss.
    const double ms = reg->ns / 1e6;
    std::printf(
        "registration of both links, fresh process: %.2f ms (goal < 5 ms)%s; "
        "%.0f types, %.0f fields\n",
        ms, judge.check(ms < 5.0).c_str(), counter(reg, "types"), counter(reg, "fields"));
    // The held bytes come from the heap-count run, which may not have taken place; then this part
    // is left out while the time above is still reported.
    if (heapCounter(reg, "held_bytes") >= 0) {
        std::printf(
            "held after registration: %.0f bytes in %.0f heap blocks (%.0f operator new "
            "calls during registration)\n",
            heapCounter(reg, "held_bytes"), heapCounter(reg, "held_blocks"),
            heapCounter(reg, "new"));
    }
}

// ---- against the contract's floor

// A ratio of two results: of their medians, and its lowest and highest over
// the processes that timed both (none when one process did).
struct Ratio {
    double value = -1;
    double low = -1;
    double high = -1;
};

Ratio ratioOf(const Result* a, const Result* b) {
    Ratio r;
    if (a == nullptr || b == nullptr || b->ns <= 0) return r;
    r.value = a->ns / b->ns;
    // The times of the two sides are paired by process, because two times from one process share
    // its conditions. Example: 10 and 12 ns against 10 and 10 ns give 1.00 and 1.20 as the ends.
    // With lists of different length the pairs wouldn't match, so low and high stay at -1, which
    // range shows as "-".
    if (a->processes.size() == b->processes.size() && a->processes.size() > 1) {
        r.low = r.high = a->processes[0] / b->processes[0];
        for (std::size_t k = 1; k < a->processes.size(); ++k) {
            const double each = a->processes[k] / b->processes[k];
            r.low = std::min(r.low, each);
            r.high = std::max(r.high, each);
        }
    }
    return r;
}

std::string range(double low, double high) {
    return low < 0 ? "-" : fixed(low, 2) + "-" + fixed(high, 2);
}

std::string instructions(const Result* r) {
    return r == nullptr || r->instructions < 0 ? "-" : fixed(r->instructions, 0);
}

// Returns -1 when either side was not counted. A count of 0 is accepted on top but not below,
// where it would be the divisor. Callers pass the result through maybe or test its sign.
double instructionRatio(const Result* a, const Result* b) {
    if (a == nullptr || b == nullptr || a->instructions < 0 || b->instructions <= 0) return -1;
    return a->instructions / b->instructions;
}

std::string maybe(double value) { return value < 0 ? "-" : fixed(value, 2); }

const double kFloorGoal = 1.05;      // the three messages, every row; the median over types
const double kFloorTypeGoal = 1.10;  // every type

void printFloorMessages(const Collector& results, const std::vector<Message>& messages,
                        Judge& judge) {
    const char* const ops[][2] = {{"encode_named", "encode, named"},
                                  {"encode_compact", "encode, compact"},
                                  {"encode_named_half", "encode, named, half"},
                                  {"encode_compact_half", "encode, compact, half"},
                                  {"decode_named", "decode, named"},
                                  {"decode_compact", "decode, compact"},
                                  {"copy_method", "copy()"}};
    // The first operation on the first message decides for the whole section, so a filter that
    // leaves out this one floor result hides the other rows too. The list of messages must not be
    // empty here.
    if (results.find(nameOf(ops[0][0], messages[0].label, "floor")) == nullptr) return;
    const char* const format = "%-21s %-21s %8s %8s  %-10s %-9s %7s %7s %6s %9s\n";
    std::printf(format, "against the floor", "message", "library", "floor", "lib/floor",
                "processes", "lib ins", "flr ins", "ins", "flr/hand");
    for (const auto& op : ops) {
        for (const Message& m : messages) {
            const Result* lib = results.find(nameOf(op[0], m.label, "library"));
            const Result* floor = results.find(nameOf(op[0], m.label, "floor"));
            const Result* hand = results.find(nameOf(op[0], m.label, "hand"));
            // Unlike in printCodecs, both sides are needed: without the floor there is nothing for
            // the row to say.
            if (lib == nullptr || floor == nullptr) continue;
            const Ratio r = ratioOf(lib, floor);
            std::printf(format, op[1], m.label.c_str(), ns(lib).c_str(), ns(floor).c_str(),
                        judge.atMostValue(r.value, kFloorGoal).c_str(),
                        range(r.low, r.high).c_str(), instructions(lib).c_str(),
                        instructions(floor).c_str(), maybe(instructionRatio(lib, floor)).c_str(),
                        ratio(floor, hand).c_str());
        }
    }
    std::printf(
        "floor: hand code with only what the framework's contract imposes (see the\n"
        "README), in both forms and by struct id as the library; goal lib/floor <= 1.05\n"
        "on every row. processes: the lowest and highest ratio of a single process;\n"
        "ins: instructions per operation inside the timed loop (callgrind); flr/hand:\n"
        "the floor against the hand code, which carries nothing of the contract\n\n");
}

struct SweepOp {
    const char* name;
    const char* title;
};

// The order fixes the columns of the data file as well as the rows of the table, so a new
// operation moves whatever comes after it. Its name has to begin with the five characters that the
// file's header strips.
const SweepOp kSweepOps[] = {{"type_encode_named", "encode named"},
                             {"type_encode_compact", "encode compact"},
                             {"type_encode_compact_half", "encode compact, half"},
                             {"type_decode_named", "decode named"},
                             {"type_decode_compact", "decode compact"},
                             {"type_copy", "copy()"}};

double medianOf(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printFloorSweep(const Collector& results, const std::vector<TypeRow>& types,
                     const std::string& file, Judge& judge) {
    // One type with a floor result for the first operation is enough to print the section; types
    // without results are skipped one by one further down.
    const bool any = std::any_of(types.begin(), types.end(), [&results](const TypeRow& t) {
        return results.find(nameOf(kSweepOps[0].name, std::to_string(t.structId), "floor")) !=
               nullptr;
    });
    if (!any) return;
    std::ofstream out;
    if (!file.empty()) {
        out.open(file.c_str());
        out << "# struct_id\tname\tfields";
        for (const SweepOp& op : kSweepOps) {
            const std::string n = op.name + 5;  // without "type_"
            out << '\t' << n << "_library_ns\t" << n << "_floor_ns\t" << n << "_ratio\t" << n
                << "_library_instructions\t" << n << "_floor_instructions";
        }
        out << '\n';
        for (const TypeRow& t : types) {
            const std::string id = std::to_string(t.structId);
            out << t.structId << '\t' << t.name << '\t' << t.fields;
            for (const SweepOp& op : kSweepOps) {
                // The file gets every type and every operation, with -1 where something was not
                // measured, so that its lines all have the same columns: 3 and then 5 for each
                // operation.
                const Result* lib = results.find(nameOf(op.name, id, "library"));
                const Result* floor = results.find(nameOf(op.name, id, "floor"));
                out << '\t' << (lib ? lib->ns : -1) << '\t' << (floor ? floor->ns : -1) << '\t'
                    << ratioOf(lib, floor).value << '\t' << (lib ? lib->instructions : -1) << '\t'
                    << (floor ? floor->instructions : -1);
            }
            out << '\n';
        }
    }
    std::printf(
        "every type against the floor: lib/floor per type, its median over the %zu\n"
        "types (goal <= 1.05) and the types above 1.10 (goal none); processes: the\n"
        "median of each single process, lowest and highest; ins: the median of the\n"
        "instruction ratios\n",
        types.size());
    const char* const format = "%-21s %-10s %-9s %-5s %-34s %-8s %5s\n";
    std::printf(format, "operation", "median", "processes", "max", "the max's type", "> 1.10",
                "ins");
    // One type's comparison under one operation, kept for the line of the maximum and for the list
    // after the table. Its pointers lead into the results and the types passed in, so it must not
    // outlive this call.
    struct Worst {
        double ratio;
        double instructionRatio;
        const TypeRow* type;
        const Result* lib;
        const Result* floor;
    };
    std::vector<std::pair<const SweepOp*, std::vector<Worst> > > above;
    for (const SweepOp& op : kSweepOps) {
        std::vector<double> ratios, insRatios;
        std::vector<std::vector<double> > perProcess(static_cast<std::size_t>(results.processes()));
        std::vector<Worst> over;
        Worst worst{-1, -1, nullptr, nullptr, nullptr};
        for (const TypeRow& t : types) {
            const std::string id = std::to_string(t.structId);
            const Result* lib = results.find(nameOf(op.name, id, "library"));
            const Result* floor = results.find(nameOf(op.name, id, "floor"));
            const Ratio r = ratioOf(lib, floor);
            if (r.value < 0) continue;
            ratios.push_back(r.value);
            const double ins = instructionRatio(lib, floor);
            if (ins >= 0) insRatios.push_back(ins);
            // A type enters the medians per process only if both sides were timed in every
            // process; otherwise the k-th times might not come from the same one.
            if (lib->processes.size() == perProcess.size() &&
                floor->processes.size() == perProcess.size()) {
                for (std::size_t k = 0; k < perProcess.size(); ++k) {
                    perProcess[k].push_back(lib->processes[k] / floor->processes[k]);
                }
            }
            const Worst w{r.value, ins, &t, lib, floor};
            // The start value of -1 is below any ratio that gets here, so as soon as ratios holds
            // something, worst has a type and the row below can use its name.
            if (r.value > worst.ratio) worst = w;
            if (r.value > kFloorTypeGoal) over.push_back(w);
        }
        if (ratios.empty()) continue;
        double low = -1, high = -1;
        for (const std::vector<double>& each : perProcess) {
            // A process counts only if it has a ratio for each type in the overall median. A
            // median over fewer types would differ because of the selection, not because of the
            // process.
            if (each.size() != ratios.size()) continue;
            const double m = medianOf(each);
            low = low < 0 ? m : std::min(low, m);
            high = std::max(high, m);
        }
        // Up to two goals can be missed per operation: the median's and the one that no type is
        // above 1.10. The latter counts once, whether one type or twenty are above, and its cell
        // reads "0 ok" or, for example, "3 MISS".
        std::printf(format, op.title, judge.atMostValue(medianOf(ratios), kFloorGoal).c_str(),
                    range(low, high).c_str(), fixed(worst.ratio, 2).c_str(),
                    worst.type->name.c_str(),
                    (std::to_string(over.size()) + judge.check(over.empty())).c_str(),
                    maybe(medianOf(insRatios)).c_str());
        // Largest ratio first, because the list after the table shows only the first kShown
        // entries of each operation.
        std::sort(over.begin(), over.end(),
                  [](const Worst& a, const Worst& b) { return a.ratio > b.ratio; });
        above.push_back(std::make_pair(&op, over));
    }
    const std::size_t kShown = 6;
    bool header = false;
    for (const auto& op : above) {
        if (op.second.empty()) continue;
        if (!header) {
            std::printf(
                "the types most above 1.10 (all of them in the data file): lib/floor, "
                "ns and\ninstructions of library and floor\n");
            header = true;
        }
        std::printf("  %s, %zu above:\n", op.first->title, op.second.size());
        for (std::size_t i = 0; i < op.second.size() && i < kShown; ++i) {
            const Worst& w = op.second[i];
            std::printf("    %-36s %3zu fields  %5.2f  %7s / %-7s ns  %7s / %-7s ins\n",
                        w.type->name.c_str(), w.type->fields, w.ratio, ns(w.lib).c_str(),
                        ns(w.floor).c_str(), instructions(w.lib).c_str(),
                        instructions(w.floor).c_str());
        }
    }
    std::printf("\n");
}

// The size of the .text section of the ELF file at path, or -1.
long textBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header;
    // Accepts only a 64-bit ELF file whose section headers have the size of the struct they are
    // read into; anything else gives -1 before an offset from the header is used.
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)) {
        return -1;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    in.seekg(static_cast<std::streamoff>(header.e_shoff));
    // A file without section headers fails here: the list is empty, so every index of the name
    // table is out of its range.
    if (!in.read(reinterpret_cast<char*>(sections.data()),
                 static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr))) ||
        header.e_shstrndx >= sections.size()) {
        return -1;
    }
    // Section headers don't hold their names but offsets into one table of zero-terminated
    // strings, itself a section whose index is in the file header. It has to be read before any
    // section can be recognised.
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    std::string table(names.sh_size, '\0');
    in.seekg(static_cast<std::streamoff>(names.sh_offset));
    if (!in.read(&table[0], static_cast<std::streamsize>(table.size()))) return -1;
    for (const Elf64_Shdr& s : sections) {
        // The offset is checked first so that the comparison starts inside the table. It also ends
        // there, since a std::string has a terminator after its last character.
        if (s.sh_name < table.size() && std::strcmp(table.c_str() + s.sh_name, ".text") == 0) {
            return static_cast<long>(s.sh_size);
        }
    }
    return -1;
}

// The message library's .text (size -A) in the bench preset (g++ 12.2.0,
// Release) before the library was measured against the floor, at commit
// fc0c9c0.
const long kTextBaseline = 1421596;
// With the baseline above, 1492675 bytes still meet the goal and 1492676 miss it.
const double kTextGoal = 1.05;

void printLibraryText(Judge& judge) {
    Dl_info info;
    // The address of one of the library's functions leads to the file it was loaded from, so the
    // size measured is that of the library this run uses, with no path to configure. If the file
    // can't be named or read, the line is left out and no goal is counted.
    if (dladdr(reinterpret_cast<void*>(&zelvane::regist_HGTCommon), &info) == 0 ||
        info.dli_fname == nullptr) {
        return;
    }
    const long bytes = textBytes(info.dli_fname);
    if (bytes < 0) return;
    const char* base = std::strrchr(info.dli_fname, '/');
    const double ratio = static_cast<double>(bytes) / kTextBaseline;
#ifdef ZV_BENCH_SANITIZED
    const bool sanitized = true;
#else
    const bool sanitized = false;
#endif
    // The baseline is of the bench preset's build; a sanitizer's is another.
    const std::string verdict = sanitized ? fixed(ratio, 2) + ", a sanitizer build: not judged,"
                                          : judge.atMostValue(ratio, kTextGoal);
    std::printf(
        "library text: %ld bytes of .text in %s, %s of the %ld before the floor "
        "(goal <= 1.05)\n",
        bytes, base != nullptr ? base + 1 : info.dli_fname, verdict.c_str(), kTextBaseline);
}

}  // namespace

int printTable(const Collector& results, const std::vector<Message>& messages,
               const std::vector<TypeRow>& types, const TableOptions& options) {
    // A quick run makes a Judge that doesn't judge; the sections need no test of their own for it,
    // and the function then returns 0.
    Judge judge(!runMode().quick);
    std::printf("\n== Library against hand-written code, ratios from this run\n");
    std::printf("machine:  %s\n", machine().c_str());
    std::printf("compiler: %s, build type %s\n", compiler().c_str(), ZV_BENCH_BUILD_TYPE);
    std::printf("library:  version %s\n", zelvane::libraryVersion());
#ifdef ZV_BENCH_SANITIZED
    std::printf("sanitizer build: the times below say nothing of the library's speed\n");
#endif
    if (results.processes() > 1) {
        std::string shifts;
        // Joins the shifts with commas: 0, 64 and 128 become "0, 64, 128". The separator goes
        // before each entry except the first.
        for (int shift : options.heapShifts) {
            shifts += (shifts.empty() ? "" : ", ") + std::to_string(shift);
        }
        std::printf(
            "times: CPU ns per operation, the median of %d processes, each one's the\n"
            "fastest of its repetitions; each process took a heap block first, so that\n"
            "its heap lay elsewhere (%s bytes)\n",
            results.processes(), shifts.c_str());
    } else {
        std::printf("times: CPU ns per operation, the fastest repetition when repeated\n");
    }
    std::printf(
        "hand: direct writes into the driver's buffer (exact size first, literal keys,\n"
        "each member of the compact form compared with its default constant) and\n"
        "expected-next reads; builder: the driver's BSONObjBuilder::append and a switch\n"
        "on the names; libbson: bson_append_* and bson_iter_*; binary: a fixed binary\n"
        "layout of the same members in a new buffer; floor: the contract's floor.\n"
        "blocks: heap blocks per operation, operator new + malloc, from an untimed run of\n"
        "their own; x bytes: library time over a memcpy of the document\n");
    if (!results.haveInstructions()) {
        std::printf("instructions not counted: %s\n", options.countNote.c_str());
    }
    if (!results.haveHeap()) {
        std::printf("heap blocks not counted: %s\n", options.heapNote.c_str());
    }
    if (!judge.judging()) {
        std::printf("smoke run: ratios shown, no goal judged\n");
    }
    std::printf("\n");
    // The calls fix the order of the report. All but writeMessages take the same Judge, so a new
    // section with goals has to come before the total is printed below.
    printCodecs(results, messages, judge);
    printFloorMessages(results, messages, judge);
    printFromBytes(results, messages, judge);
    printPlainOperations(results, messages, judge);
    printThreads(results, judge);
    printFloorSweep(results, types, options.floorFile, judge);
    printTypes(results, types, options.typesFile, judge);
    writeMessages(results, messages, options.messagesFile);
    printRegistration(results, judge);
    printLibraryText(judge);
    if (judge.judging()) {
        std::printf("\n%d goal(s) missed\n", judge.missed());
    } else {
        std::printf(
            "\nsmoke run: every benchmark ran once, briefly, after every baseline passed\n"
            "its set-up checks (the library's exact bytes, read back); runs this short\n"
            "judge no goal\n");
    }
    // The number of goals missed, for the caller to act on; 0 also after a smoke run, where
    // nothing was judged.
    return judge.missed();
}

}  // namespace zvbench
