#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "bench/counting_allocator.h"
#include "bench/results.h"

namespace zvbench {

RunMode& runMode() {
    static RunMode mode;
    return mode;
}

void Collector::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> shown;
    for (const Run& run : runs) {
        if (run.error_occurred) {
            ++m_errors;
            shown.push_back(run);
            continue;
        }
        // The fastest repetition when there are repetitions, else the one run.
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        if (aggregate && run.aggregate_name != "min") continue;
        const std::string name = run.run_name.function_name;
        if (!aggregate && m_fromRepetitions.count(name)) continue;
        if (aggregate) m_fromRepetitions[name] = true;
        Result& r = m_results[name];
        const bool wall = run.run_name.time_type == "manual_time" ||
                          run.run_name.time_type == "real_time";
        const double adjusted = wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        r.ns = adjusted * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        r.counters.clear();
        for (const auto& counter : run.counters) r.counters[counter.first] = counter.second;
        shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

const Result* Collector::find(const std::string& name) const {
    const std::map<std::string, Result>::const_iterator it = m_results.find(name);
    return it == m_results.end() ? nullptr : &it->second;
}

void Collector::addHeap(const std::string& name, const std::map<std::string, double>& counters) {
    const std::map<std::string, Result>::iterator it = m_results.find(name);
    if (it == m_results.end()) return;
    it->second.heap = counters;
    m_haveHeap = true;
}

namespace {

// "AMD EPYC (family 26, model 2), 15 logical cores, a KVM guest": what
// /proc/cpuinfo says of the first core.
std::string machine() {
    std::ifstream in("/proc/cpuinfo");
    std::string line, model = "unknown CPU", family, number;
    bool guest = false;
    const auto value = [&line] {
        const std::string::size_type colon = line.find(':');
        return colon == std::string::npos ? std::string() : line.substr(colon + 2);
    };
    while (std::getline(in, line)) {
        if (line.empty()) break;  // the first core only
        if (line.compare(0, 10, "model name") == 0) {
            model = value();
        } else if (line.compare(0, 10, "cpu family") == 0) {
            family = value();
        } else if (line.compare(0, 5, "model") == 0 && line.find(':') < 8) {
            number = value();
        } else if (line.compare(0, 5, "flags") == 0) {
            guest = (" " + value() + " ").find(" hypervisor ") != std::string::npos;
        }
    }
    std::string text = model;
    if (!family.empty()) text += " (family " + family + ", model " + number + ")";
    text += ", " + std::to_string(std::thread::hardware_concurrency()) + " logical cores";
    if (guest) text += ", a virtual machine";
    return text;
}

std::string compiler() {
#if defined(__clang__)
    return std::string("clang++ ") + __clang_version__;
#elif defined(__GNUC__)
    return std::string("g++ ") + __VERSION__;
#else
    return "unknown";
#endif
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string ns(const Result* r) { return r ? fixed(r->ns, 1) : "-"; }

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
    const double news = heapCounter(r, "new");
    const double mallocs = heapCounter(r, "malloc");
    if (news < 0 || mallocs < 0) return "-";
    return fixed(news, 0) + "+" + fixed(mallocs, 0);
}

// Ratios judged against their goals; counts the goals missed. A smoke run's
// times are too brief to judge by: then the ratios are shown bare.
class Judge {
public:
    explicit Judge(bool judging) : m_judging(judging) {}

    // "1.43 MISS" for a ratio that must stay at most `limit`.
    std::string atMost(const Result* a, const Result* b, double limit) {
        if (a == nullptr || b == nullptr || b->ns <= 0) return "-";
        return verdict(a->ns / b->ns, a->ns / b->ns <= limit);
    }
    std::string atLeast(double value, double limit) { return verdict(value, value >= limit); }
    // " ok" or " MISS" after what was checked; nothing when not judging.
    std::string check(bool ok) {
        if (!m_judging) return "";
        if (!ok) ++m_missed;
        return ok ? " ok" : " MISS";
    }
    int missed() const { return m_missed; }
    bool judging() const { return m_judging; }

private:
    std::string verdict(double value, bool ok) {
        if (!m_judging) return fixed(value, 2);
        if (!ok) ++m_missed;
        return fixed(value, 2) + (ok ? " ok" : " MISS");
    }
    bool m_judging;
    int m_missed = 0;
};

std::string ratio(const Result* a, const Result* b) {
    return a && b && b->ns > 0 ? fixed(a->ns / b->ns, 2) : "-";
}

// The goals are set for a small message (HGTLoginReq, 4 fields) and for the
// larger ones (37 and 43 fields).
const std::size_t kSmallMessage = 4;

struct Codec {
    const char* name;
    const char* title;
    const char* floor;     // the fixed binary layout's benchmark
    double handGoalSmall;  // largest ratio to the hand-written code
    double handGoalLarge;
    double libbsonGoal;  // largest ratio to libbson; 0: none
    bool encode;
};

const Codec kCodecs[] = {
    {"encode_named", "encode, named", "encode_binary", 1.10, 1.05, 0.25, true},
    {"encode_compact", "encode, compact", "encode_binary", 1.10, 1.05, 0.25, true},
    {"encode_named_half", "encode, named, half", "encode_binary_half", 1.10, 1.05, 0, true},
    {"encode_compact_half", "encode, compact, half", "encode_binary_half", 1.10, 1.05, 0, true},
    {"decode_named", "decode, named", "decode_binary", 1.10, 1.15, 0.67, false},
    {"decode_compact", "decode, compact", "decode_binary", 1.10, 1.15, 0.67, false},
};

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
const int kThreadCounts[] = {1, 2, 4, 8};

// True when the run has a result for any of the operations on any of the
// messages: a filtered run leaves out the sections it has nothing for.
template <class Op>
bool anyResult(const Collector& results, const Op& ops, const std::vector<Message>& messages) {
    for (const auto& op : ops) {
        for (const Message& m : messages) {
            if (results.find(nameOf(op.name, m.label, "library")) != nullptr) return true;
        }
    }
    return false;
}

void printCodecs(const Collector& results, const std::vector<Message>& messages, Judge& judge) {
    if (!anyResult(results, kCodecs, messages)) return;
    const char* const format = "%-21s %-21s %6s %8s %8s %8s %8s %8s  %-10s %-11s %8s %7s %8s %8s\n";
    std::printf(format, "operation", "message", "fields", "library", "hand", "builder",
                "libbson", "floor", "lib/hand", "lib/libbson", "ns/field", "x bytes", "lib blks",
                "hand blk");
    for (const Codec& op : kCodecs) {
        for (const Message& m : messages) {
            const Result* lib = results.find(nameOf(op.name, m.label, "library"));
            const Result* hand = results.find(nameOf(op.name, m.label, "hand"));
            const Result* builder = results.find(nameOf(op.name, m.label, "builder"));
            const Result* libbson = results.find(nameOf(op.name, m.label, "libbson"));
            const Result* floor = results.find(nameOf(op.floor, m.label, "floor"));
            const Result* bytes = results.find(nameOf(op.name, m.label, "bytes"));
            if (lib == nullptr && hand == nullptr) continue;
            const double handGoal = m.fields <= kSmallMessage ? op.handGoalSmall : op.handGoalLarge;
            std::printf(format, op.title, m.label.c_str(), std::to_string(m.fields).c_str(),
                        ns(lib).c_str(), ns(hand).c_str(), ns(builder).c_str(),
                        ns(libbson).c_str(), ns(floor).c_str(),
                        judge.atMost(lib, hand, handGoal).c_str(),
                        op.libbsonGoal > 0 ? judge.atMost(lib, libbson, op.libbsonGoal).c_str()
                                           : ratio(lib, libbson).c_str(),
                        lib ? fixed(lib->ns / static_cast<double>(m.fields), 2).c_str() : "-",
                        op.encode && lib && bytes && bytes->ns > 0
                            ? fixed(lib->ns / bytes->ns, 1).c_str()
                            : "",
                        blocks(lib).c_str(), blocks(hand).c_str());
        }
    }
    std::printf("half: every other field (positions 1, 3, 5, ...) at its default, the rest as in\n"
                "the full sample. goals: lib/hand <= 1.10 at 4 fields, <= 1.05 at 37 and 43\n"
                "(encode, all four rows), <= 1.10 at 4 and <= 1.15 at 37 and 43 (decode);\n"
                "lib/libbson <= 0.25 (encode) and <= 0.67 (decode) of the full sample\n\n");
}

void printFromBytes(const Collector& results, const std::vector<Message>& messages, Judge& judge) {
    struct Op {
        const char* name;
    };
    const Op ops[] = {{"from_bytes_named"}, {"from_bytes_compact"}};
    if (!anyResult(results, ops, messages)) return;
    const char* const format = "%-24s %-21s %6s %8s %8s %8s  %-11s %8s\n";
    std::printf(format, "bytes from a peer", "message", "fields", "library", "hand", "checked",
                "lib/checked", "lib/hand");
    const char* const forms[][3] = {{"from_bytes_named", "decode_named", "createFromBytes, named"},
                                    {"from_bytes_compact", "decode_compact",
                                     "createFromBytes, compact"}};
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
    std::printf("hand: the hand validator, then the expected-next read; checked: the library's\n"
                "decode of the same document without a check; goal lib/checked <= 1.05\n\n");
}

void printPlainOperations(const Collector& results, const std::vector<Message>& messages,
                          Judge& judge) {
    if (!anyResult(results, kPlainOperations, messages) &&
        results.find("genKey/HGTQueryDeliveryResp/library") == nullptr) {
        return;
    }
    const char* const format = "%-21s %-21s %6s %8s %8s  %-10s %8s %8s %8s\n";
    std::printf(format, "operation", "message", "fields", "library", "hand", "lib/hand",
                "ns/field", "lib blks", "hand blk");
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
    if (keyLib != nullptr) {
        std::printf(format, "genKey", "HGTQueryDeliveryResp", "8", ns(keyLib).c_str(),
                    ns(keyHand).c_str(), ratio(keyLib, keyHand).c_str(), "",
                    blocks(keyLib).c_str(), blocks(keyHand).c_str());
    }
    std::printf("goals lib/hand <= 1.10 (copy constructor, copy(), operator==), <= 1.25\n"
                "(operator=); genKey: no goal\n");
    std::printf("memcpy of the encoded document, ns (named / compact):\n");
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

void printThreads(const Collector& results, Judge& judge) {
    struct Kind {
        const char* name;
        const char* title;
        bool judged;  // at the most threads
    };
    const Kind kinds[] = {{"control", "control", false},
                          {"codec", "enc+dec", true},
                          {"copy_own", "copy() own", true},
                          {"copy_hand_own", "hand own", false},
                          {"copy_shared", "copy() shared", false},
                          {"copy_hand_shared", "hand shared", false}};
    const int n = sizeof kinds / sizeof kinds[0];
    if (results.find("threads/control/1") == nullptr) return;
    // Lines built whole, so that none ends in blanks.
    const auto emit = [](std::string line) {
        line.erase(line.find_last_not_of(' ') + 1);
        std::printf("%s\n", line.c_str());
    };
    const auto cell = [](const char* format, const std::string& a, const std::string& b,
                         const std::string& c) {
        char text[128];
        std::snprintf(text, sizeof text, format, a.c_str(), b.c_str(), c.c_str());
        return std::string(text);
    };
    const char* const cellFormat = " |%7s %5s %-9s";
    std::string head = "threads", under = "       ";
    for (int i = 0; i < n; ++i) {
        head += cell(" | %-22s%s%s", kinds[i].title, "", "");
        under += cell(cellFormat, "ns", "speed", i == 0 ? "" : "share");
    }
    emit(head);
    emit(under);
    for (int count : kThreadCounts) {
        const bool most = count == kThreadCounts[sizeof kThreadCounts / sizeof kThreadCounts[0] - 1];
        char first[16];
        std::snprintf(first, sizeof first, "%-7d", count);
        std::string line = first;
        double control = 1;
        for (int i = 0; i < n; ++i) {
            const std::string prefix = std::string("threads/") + kinds[i].name + "/";
            const Result* base = results.find(prefix + "1");
            const Result* now = results.find(prefix + std::to_string(count));
            const double speedUp = now && base && now->ns > 0 ? base->ns / now->ns : 0;
            if (i == 0 && speedUp > 0) control = speedUp;
            const double share = speedUp / control;
            const std::string verdict = now == nullptr ? "-"
                                        : i == 0       ? ""
                                        : most && kinds[i].judged
                                            ? judge.atLeast(share, kThreadShareGoal)
                                            : fixed(share, 2);
            line += cell(cellFormat, ns(now), fixed(speedUp, 2), verdict);
        }
        emit(line);
    }
    std::printf(
        "ns: wall time per operation of all threads together; speed: speed-up over 1\n"
        "thread; share: speed-up over the control loop's; goal at 8 threads: share >= 0.90\n"
        "for enc+dec and copy() own. enc+dec: named encode and decode of\n"
        "HGTQueryDeliveryResp; own: each thread copies its own message (its own account\n"
        "record); shared: every thread copies one message, whose one account record all\n"
        "copies count, library and plain struct alike: no goal, see the notes\n\n");
}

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
    f.r2 = total > 0 ? 1 - residual / total : 0;
    return f;
}

const char* const kTypeOperations[][2] = {{"type_encode_named", "encode named"},
                                          {"type_encode_compact", "encode compact"},
                                          {"type_decode_named", "decode named"},
                                          {"type_decode_compact", "decode compact"}};

void printTypes(const Collector& results, const std::vector<TypeRow>& types,
                const std::string& typesFile, Judge& judge) {
    if (types.empty() ||
        results.find(nameOf(kTypeOperations[0][0], std::to_string(types[0].structId),
                            "library")) == nullptr) {
        return;
    }
    std::ofstream out;
    if (!typesFile.empty()) {
        out.open(typesFile.c_str());
        out << "# struct_id\tname\tfields\tencode_named_ns\tencode_compact_ns\tdecode_named_ns"
               "\tdecode_compact_ns\tnamed_bytes\tcompact_bytes\n";
    }
    std::printf("all types, ns per field (ns per message in the data file); fields: an account\n"
                "record counts as itself and its four texts; bytes: the document of each form;\n"
                "dec blks: heap blocks per decode\n");
    const char* const format = "%-9s %-34s %6s %6s %6s %9s %9s %9s %9s %8s\n";
    std::printf(format, "struct id", "type", "fields", "named", "comp", "enc named", "enc comp",
                "dec named", "dec comp", "dec blks");
    // Per operation: (fields, ns) and (document bytes, ns).
    std::vector<std::pair<double, double> > byFields[4], byBytes[4];
    for (const TypeRow& t : types) {
        const std::string id = std::to_string(t.structId);
        double cost[4];
        for (int i = 0; i < 4; ++i) {
            const Result* r = results.find(nameOf(kTypeOperations[i][0], id, "library"));
            cost[i] = r ? r->ns : 0;
            const bool compact = i % 2 == 1;
            byFields[i].push_back(std::make_pair(static_cast<double>(t.fields), cost[i]));
            byBytes[i].push_back(std::make_pair(
                static_cast<double>(compact ? t.compactBytes : t.namedBytes), cost[i]));
        }
        const double f = static_cast<double>(t.fields);
        const Result* decode = results.find(nameOf(kTypeOperations[2][0], id, "library"));
        const double decodeBlocks = heapCounter(decode, "new");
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
    std::printf("\nleast-squares lines of ns per message, against fields and against the bytes of\n"
                "the document (R2: the share of the spread of the times the line explains)\n");
    int bytesBetter = 0;
    for (int i = 0; i < 4; ++i) {
        const Fit f = fit(byFields[i]);
        const Fit b = fit(byBytes[i]);
        if (b.r2 > f.r2) ++bytesBetter;
        std::printf("%-15s %6.1f ns + %5.2f ns/field, R2 %.3f | %6.1f ns + %5.3f ns/byte, R2 %.3f"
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
        double worstExcess = -1e300;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const double excess = points[k].second - (f.fixedCost + f.slope * points[k].first);
            if (excess > std::fabs(f.fixedCost)) ++outliers;
            if (excess > worstExcess) {
                worstExcess = excess;
                worst = k;
            }
        }
        std::printf("%-15s largest excess %7.1f ns (%s); %d outlier(s)%s\n", kTypeOperations[i][1],
                    worstExcess, types[worst].name.c_str(), outliers,
                    judge.check(outliers == 0).c_str());
        for (std::size_t k = 0; k < points.size(); ++k) {
            const double excess = points[k].second - (f.fixedCost + f.slope * points[k].first);
            if (excess > std::fabs(f.fixedCost)) {
                std::printf("    %-34s %3zu fields %7.1f ns over the line\n", types[k].name.c_str(),
                            types[k].fields, excess);
            }
        }
    }
    std::printf("\n");
}

// The library, hand and libbson costs of the three messages for the plot, at
// the field count the plot uses.
void writeMessages(const Collector& results, const std::vector<Message>& messages,
                   const std::string& file) {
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
        out << m.label << '\t' << m.elements;
        for (const char* op : ops) {
            for (const char* side : sides) {
                const Result* r = results.find(nameOf(op, m.label, side));
                out << '\t';
                if (r) {
                    out << r->ns;
                } else {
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
    const double ms = reg->ns / 1e6;
    std::printf("registration of both links, fresh process: %.2f ms (goal < 5 ms)%s; "
                "%.0f types, %.0f fields\n",
                ms, judge.check(ms < 5.0).c_str(), counter(reg, "types"), counter(reg, "fields"));
    if (heapCounter(reg, "held_bytes") >= 0) {
        std::printf("held after registration: %.0f bytes in %.0f heap blocks (%.0f operator new "
                    "calls during registration)\n",
                    heapCounter(reg, "held_bytes"), heapCounter(reg, "held_blocks"),
                    heapCounter(reg, "new"));
    }
}

}  // namespace

int printTable(const Collector& results, const std::vector<Message>& messages,
               const std::vector<TypeRow>& types, const TableOptions& options) {
    Judge judge(!runMode().quick);
    std::printf("\n== Library against hand-written code, ratios from this run\n");
    std::printf("machine:  %s\n", machine().c_str());
    std::printf("compiler: %s, build type %s\n", compiler().c_str(), ZV_BENCH_BUILD_TYPE);
#ifdef ZV_BENCH_SANITIZED
    std::printf("sanitizer build: the times below say nothing of the library's speed\n");
#endif
    std::printf(
        "times: CPU ns per operation, the fastest repetition when repeated. hand: direct\n"
        "writes into the driver's buffer (exact size first, literal keys, each member of\n"
        "the compact form compared with its default constant) and expected-next reads;\n"
        "builder: the driver's BSONObjBuilder::append and a switch on the names; libbson:\n"
        "bson_append_* and bson_iter_*; floor: a fixed binary layout of the same members\n"
        "in a new buffer. blocks: heap blocks per operation, operator new + malloc, from\n"
        "an untimed run of their own; x bytes: library time over a memcpy of the document\n");
    if (!results.haveHeap()) {
        std::printf("heap blocks not counted: %s\n", options.heapNote.c_str());
    }
    if (!judge.judging()) {
        std::printf("smoke run: ratios shown, no goal judged\n");
    }
    std::printf("\n");
    printCodecs(results, messages, judge);
    printFromBytes(results, messages, judge);
    printPlainOperations(results, messages, judge);
    printThreads(results, judge);
    printTypes(results, types, options.typesFile, judge);
    writeMessages(results, messages, options.messagesFile);
    printRegistration(results, judge);
    if (judge.judging()) {
        std::printf("\n%d goal(s) missed\n", judge.missed());
    } else {
        std::printf("\nsmoke run: every benchmark ran once, briefly, after every baseline passed\n"
                    "its set-up checks (the library's exact bytes, read back); runs this short\n"
                    "judge no goal\n");
    }
    return judge.missed();
}

}  // namespace zvbench
