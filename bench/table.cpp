#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "bench/counting_allocator.h"
#include "bench/results.h"

namespace zvbench {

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

namespace {

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 10, "model name") == 0) {
            const std::string::size_type colon = line.find(':');
            if (colon != std::string::npos) return line.substr(colon + 2);
        }
    }
    return "unknown";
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

std::string blocks(const Result* r) {
    if (r == nullptr || !heapCounting()) return "-";
    return fixed(counter(r, "new"), 0) + "+" + fixed(counter(r, "malloc"), 0);
}

// Ratios judged against their goals; counts the goals missed.
class Judge {
public:
    // "1.43 MISS" for a ratio that must stay at most `limit`.
    std::string atMost(const Result* a, const Result* b, double limit) {
        if (a == nullptr || b == nullptr || b->ns <= 0) return "-";
        return verdict(a->ns / b->ns, a->ns / b->ns <= limit);
    }
    std::string atLeast(double value, double limit) { return verdict(value, value >= limit); }
    std::string check(bool ok) {
        if (!ok) ++m_missed;
        return ok ? "ok" : "MISS";
    }
    int missed() const { return m_missed; }

private:
    std::string verdict(double value, bool ok) {
        if (!ok) ++m_missed;
        return fixed(value, 2) + (ok ? " ok" : " MISS");
    }
    int m_missed = 0;
};

struct Codec {
    const char* name;
    const char* title;
    const char* floor;  // the fixed binary layout's benchmark
    double handGoal;    // largest ratio to the hand-written code
    double libbsonGoal;  // largest ratio to libbson
    bool encode;
};

const Codec kCodecs[] = {
    {"encode_named", "encode, named", "encode_binary", 1.10, 0.25, true},
    {"encode_compact", "encode, compact", "encode_binary", 1.10, 0.25, true},
    {"decode_named", "decode, named", "decode_binary", 1.25, 0.67, false},
    {"decode_compact", "decode, compact", "decode_binary", 1.25, 0.67, false},
};

struct Plain {
    const char* name;
    const char* title;
};

const Plain kPlainOperations[] = {
    {"copy_construct", "copy constructor"},
    {"copy_method", "copy()"},
    {"assign", "operator="},
    {"compare", "operator=="},
};

const double kFromBytesGoal = 1.30;
const double kCopyGoal = 1.25;
const double kThreadShareGoal = 0.90;
const int kThreadCounts[] = {1, 2, 4, 8};

void printCodecs(const Collector& results, const std::vector<Message>& messages, Judge& judge) {
    std::printf("%-16s %-21s %6s %9s %9s %9s %9s %9s  %-11s %-11s %8s %7s %8s %8s\n", "operation",
                "message", "fields", "library", "hand", "builder", "libbson", "floor",
                "lib/hand", "lib/libbson", "ns/field", "x bytes", "lib blks", "hand blk");
    for (const Codec& op : kCodecs) {
        for (const Message& m : messages) {
            const Result* lib = results.find(nameOf(op.name, m.label, "library"));
            const Result* hand = results.find(nameOf(op.name, m.label, "hand"));
            const Result* builder = results.find(nameOf(op.name, m.label, "builder"));
            const Result* libbson = results.find(nameOf(op.name, m.label, "libbson"));
            const Result* floor = results.find(nameOf(op.floor, m.label, "floor"));
            const Result* bytes = results.find(nameOf(op.name, m.label, "bytes"));
            if (lib == nullptr && hand == nullptr) continue;
            std::printf("%-16s %-21s %6zu %9s %9s %9s %9s %9s  %-11s %-11s %8s %7s %8s %8s\n",
                        op.title, m.label.c_str(), m.fields, ns(lib).c_str(), ns(hand).c_str(),
                        ns(builder).c_str(), ns(libbson).c_str(), ns(floor).c_str(),
                        judge.atMost(lib, hand, op.handGoal).c_str(),
                        judge.atMost(lib, libbson, op.libbsonGoal).c_str(),
                        lib ? fixed(lib->ns / static_cast<double>(m.fields), 2).c_str() : "-",
                        op.encode && lib && bytes && bytes->ns > 0
                            ? fixed(lib->ns / bytes->ns, 1).c_str()
                            : "",
                        blocks(lib).c_str(), blocks(hand).c_str());
        }
    }
    std::printf("goals: lib/hand <= 1.10 (encode), <= 1.25 (decode); lib/libbson <= 0.25 (encode),"
                " <= 0.67 (decode)\n\n");
}

void printFromBytes(const Collector& results, const std::vector<Message>& messages, Judge& judge) {
    std::printf("%-24s %-21s %6s %9s %9s %9s  %-11s %8s\n", "bytes from a peer", "message",
                "fields", "library", "hand", "checked", "lib/checked", "lib/hand");
    const char* const forms[][3] = {{"from_bytes_named", "decode_named", "createFromBytes, named"},
                                    {"from_bytes_compact", "decode_compact",
                                     "createFromBytes, compact"}};
    for (const auto& form : forms) {
        for (const Message& m : messages) {
            const Result* lib = results.find(nameOf(form[0], m.label, "library"));
            const Result* hand = results.find(nameOf(form[0], m.label, "hand"));
            const Result* checked = results.find(nameOf(form[1], m.label, "library"));
            if (lib == nullptr) continue;
            std::printf("%-24s %-21s %6zu %9s %9s %9s  %-11s %8s\n", form[2], m.label.c_str(),
                        m.fields, ns(lib).c_str(), ns(hand).c_str(), ns(checked).c_str(),
                        judge.atMost(lib, checked, kFromBytesGoal).c_str(),
                        hand && hand->ns > 0 ? fixed(lib->ns / hand->ns, 2).c_str() : "-");
        }
    }
    std::printf("hand: the hand validator, then the expected-next read; checked: the library's\n"
                "decode of the same document without a check; goal lib/checked <= 1.30\n\n");
}

void printPlainOperations(const Collector& results, const std::vector<Message>& messages,
                          Judge& judge) {
    std::printf("%-16s %-21s %6s %9s %9s  %-11s %8s %8s %8s\n", "operation", "message", "fields",
                "library", "hand", "lib/hand", "ns/field", "lib blks", "hand blk");
    for (const Plain& op : kPlainOperations) {
        for (const Message& m : messages) {
            const Result* lib = results.find(nameOf(op.name, m.label, "library"));
            const Result* hand = results.find(nameOf(op.name, m.label, "hand"));
            if (lib == nullptr && hand == nullptr) continue;
            std::printf("%-16s %-21s %6zu %9s %9s  %-11s %8s %8s %8s\n", op.title,
                        m.label.c_str(), m.fields, ns(lib).c_str(), ns(hand).c_str(),
                        judge.atMost(lib, hand, kCopyGoal).c_str(),
                        lib ? fixed(lib->ns / static_cast<double>(m.fields), 2).c_str() : "-",
                        blocks(lib).c_str(), blocks(hand).c_str());
        }
    }
    const Result* keyLib = results.find("genKey/HGTQueryDeliveryResp/library");
    const Result* keyHand = results.find("genKey/HGTQueryDeliveryResp/hand");
    if (keyLib != nullptr) {
        std::printf("%-16s %-21s %6s %9s %9s  %-11s %8s %8s %8s\n", "genKey", "HGTQueryDeliveryResp",
                    "8", ns(keyLib).c_str(), ns(keyHand).c_str(),
                    keyHand ? fixed(keyLib->ns / keyHand->ns, 2).c_str() : "-", "",
                    blocks(keyLib).c_str(), blocks(keyHand).c_str());
    }
    std::printf("goal lib/hand <= 1.25 (genKey: no goal)\n");
    std::printf("memcpy of the encoded document, ns:");
    for (const Message& m : messages) {
        const Result* named = results.find(nameOf("encode_named", m.label, "bytes"));
        const Result* compact = results.find(nameOf("encode_compact", m.label, "bytes"));
        std::printf("  %s %s / %s", m.label.c_str(), ns(named).c_str(), ns(compact).c_str());
    }
    std::printf(" (named / compact)\n\n");
}

void printThreads(const Collector& results, Judge& judge) {
    const char* const kinds[] = {"control", "codec", "copy", "copy_hand"};
    const Result* base[4];
    for (int i = 0; i < 4; ++i) base[i] = results.find(std::string("threads/") + kinds[i] + "/1");
    if (base[0] == nullptr) return;
    std::printf("%-8s %10s %8s | %10s %8s %-9s | %10s %8s %-9s | %10s %8s %5s\n", "threads",
                "control", "speed-up", "enc+dec", "speed-up", "share", "copy()", "speed-up",
                "share", "hand copy", "speed-up", "share");
    for (int n : kThreadCounts) {
        const std::string count = std::to_string(n);
        const bool judged = n == kThreadCounts[sizeof kThreadCounts / sizeof kThreadCounts[0] - 1];
        std::string cells[4][2];
        double control = 1;
        for (int i = 0; i < 4; ++i) {
            const Result* now = results.find(std::string("threads/") + kinds[i] + "/" + count);
            const double speedUp =
                now != nullptr && base[i] != nullptr && now->ns > 0 ? base[i]->ns / now->ns : 0;
            if (i == 0 && speedUp > 0) control = speedUp;
            cells[i][0] = ns(now) + " " + fixed(speedUp, 2);
            const double share = speedUp / control;
            // The library's rows are judged at the most threads; the hand copy shows
            // what sharing one record costs any code.
            cells[i][1] = now == nullptr ? "-"
                          : judged && (i == 1 || i == 2) ? judge.atLeast(share, kThreadShareGoal)
                                                         : fixed(share, 2);
        }
        std::printf("%-8d %19s | %19s %-9s | %19s %-9s | %19s %5s\n", n, cells[0][0].c_str(),
                    cells[1][0].c_str(), cells[1][1].c_str(), cells[2][0].c_str(),
                    cells[2][1].c_str(), cells[3][0].c_str(), cells[3][1].c_str());
    }
    std::printf("ns: wall time per operation of all threads together; speed-up over 1 thread;\n"
                "share: speed-up over the control loop's; goal at 8 threads: share >= 0.90.\n"
                "enc+dec: named encode and decode of HGTQueryDeliveryResp, a message per\n"
                "thread; copy(): one message shared by all threads; hand copy: the plain\n"
                "struct's copy of one shared struct, its record shared the same way\n\n");
}

struct Fit {
    double fixedCost = 0;  // ns at zero fields
    double perField = 0;
};

// Least squares of time against field count.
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
    f.perField = (n * sxy - sx * sy) / d;
    f.fixedCost = (sy - f.perField * sx) / n;
    return f;
}

const char* const kTypeOperations[][2] = {{"type_encode_named", "encode named"},
                                          {"type_encode_compact", "encode compact"},
                                          {"type_decode_named", "decode named"},
                                          {"type_decode_compact", "decode compact"}};

void printTypes(const Collector& results, const std::vector<TypeRow>& types,
                const std::string& typesFile, Judge& judge) {
    if (types.empty() || results.find(nameOf(kTypeOperations[0][0], std::to_string(types[0].structId), "library")) == nullptr) {
        return;
    }
    std::ofstream out;
    if (!typesFile.empty()) {
        out.open(typesFile.c_str());
        out << "# struct_id\tname\tfields\tencode_named_ns\tencode_compact_ns\tdecode_named_ns"
               "\tdecode_compact_ns\n";
    }
    std::printf("all types, ns per field (ns per message in the data file); fields: an account\n"
                "record counts as itself and its four texts; dec blks: heap blocks per decode\n");
    std::printf("%-9s %-34s %6s %9s %9s %9s %9s %8s\n", "struct id", "type", "fields", "enc named",
                "enc comp", "dec named", "dec comp", "dec blks");
    std::vector<std::pair<double, double> > points[4];
    for (const TypeRow& t : types) {
        const std::string id = std::to_string(t.structId);
        double cost[4];
        for (int i = 0; i < 4; ++i) {
            const Result* r = results.find(nameOf(kTypeOperations[i][0], id, "library"));
            cost[i] = r ? r->ns : 0;
            points[i].push_back(std::make_pair(static_cast<double>(t.fields), cost[i]));
        }
        const double f = static_cast<double>(t.fields);
        const Result* decode = results.find(nameOf(kTypeOperations[2][0], id, "library"));
        std::printf("%-9d %-34s %6zu %9.2f %9.2f %9.2f %9.2f %8s\n", t.structId, t.name.c_str(),
                    t.fields, cost[0] / f, cost[1] / f, cost[2] / f, cost[3] / f,
                    heapCounting() && decode ? fixed(counter(decode, "new"), 0).c_str() : "-");
        if (out) {
            out << t.structId << '\t' << t.name << '\t' << t.fields << '\t' << cost[0] << '\t'
                << cost[1] << '\t' << cost[2] << '\t' << cost[3] << '\n';
        }
    }
    std::printf("\nfit of ns per message against fields; an outlier lies above the fit by more\n"
                "than the fixed cost (the fit at zero fields)\n");
    for (int i = 0; i < 4; ++i) {
        const Fit f = fit(points[i]);
        int outliers = 0;
        std::size_t worst = 0;
        double worstExcess = -1e300;
        for (std::size_t k = 0; k < points[i].size(); ++k) {
            const double excess = points[i][k].second - (f.fixedCost + f.perField * points[i][k].first);
            if (excess > std::fabs(f.fixedCost)) ++outliers;
            if (excess > worstExcess) {
                worstExcess = excess;
                worst = k;
            }
        }
        std::printf("%-15s %7.1f ns + %5.2f ns/field; largest excess %7.1f ns (%s); %d outlier(s) %s\n",
                    kTypeOperations[i][1], f.fixedCost, f.perField, worstExcess,
                    types[worst].name.c_str(), outliers, judge.check(outliers == 0).c_str());
        for (std::size_t k = 0; k < points[i].size(); ++k) {
            const double excess = points[i][k].second - (f.fixedCost + f.perField * points[i][k].first);
            if (excess > std::fabs(f.fixedCost)) {
                std::printf("    %-34s %3zu fields %7.1f ns over the fit\n", types[k].name.c_str(),
                            types[k].fields, excess);
            }
        }
    }
    std::printf("\n");
}

void printRegistration(const Collector& results, Judge& judge) {
    const Result* reg = results.find("registration/both_links/library");
    if (reg == nullptr) return;
    const double ms = reg->ns / 1e6;
    std::printf("registration of both links, fresh process: %.2f ms (goal < 5 ms) %s; "
                "%.0f types, %.0f fields\n",
                ms, judge.check(ms < 5.0).c_str(), counter(reg, "types"), counter(reg, "fields"));
    if (heapCounting()) {
        std::printf("held after registration: %.0f bytes in %.0f heap blocks (%.0f operator new "
                    "calls during registration)\n",
                    counter(reg, "held_bytes"), counter(reg, "held_blocks"), counter(reg, "new"));
    }
}

}  // namespace

int printTable(const Collector& results, const std::vector<Message>& messages,
               const std::vector<TypeRow>& types, const std::string& typesFile) {
    Judge judge;
    std::printf("\n== Library against hand-written code, ratios from this run\n");
    std::printf("machine:  %s, %u logical cores\n", cpuModel().c_str(),
                std::thread::hardware_concurrency());
    std::printf("compiler: %s, build type %s\n", compiler().c_str(), ZV_BENCH_BUILD_TYPE);
    if (!heapCounting()) {
        std::printf("sanitizer build: the times below say nothing of the library's speed\n");
    }
    std::printf(
        "times: CPU ns per operation, the fastest repetition when repeated. hand: direct\n"
        "writes into the driver's buffer (exact size first, literal keys) and expected-next\n"
        "reads; builder: the driver's BSONObjBuilder::append and a switch on the names;\n"
        "libbson: bson_append_* and bson_iter_*; floor: a fixed binary layout of the same\n"
        "members. blocks: heap blocks per operation, operator new + malloc; x bytes:\n"
        "library time over a memcpy of the encoded document\n\n");
    printCodecs(results, messages, judge);
    printFromBytes(results, messages, judge);
    printPlainOperations(results, messages, judge);
    printThreads(results, judge);
    printTypes(results, types, typesFile, judge);
    printRegistration(results, judge);
    std::printf("\n%d goal(s) missed\n", judge.missed());
    return judge.missed();
}

}  // namespace zvbench
