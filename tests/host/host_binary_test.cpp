// The built zelvane-host, run as a user runs it: the default run, the JSON
// dump of the vocabulary, the decoding of a user's document and the errors.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <bson/bson.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include "contract.h"
#include "host/gbk_text.h"
#include "host/json_reader.h"
#include "host/samples.h"
#include "host/vocabulary.h"
#include "vocabulary_counts.h"
#include "zelvane/connect.h"

extern char** environ;

using namespace zelvane;

namespace {

struct HostRun {
    int status;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void spit(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Where the host's standard output goes.
enum class Stdout { File, Full, ClosedPipe };

// A user the host may run as, with the groups it is in.
struct Identity {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// How the host is started, beyond its arguments.
struct Child {
    Stdout sink = Stdout::File;
    std::string stdinFile = "/dev/null";
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool ignoreFileSizeSignal = false;  // SIGXFSZ, the default action otherwise
    mode_t umask = 022;
    std::string preload;                   // LD_PRELOAD, when not empty
    std::vector<std::string> environment;  // NAME=value, beyond this process's
    std::vector<int> ignoredSignals;       // as a parent that ignores them leaves them
    const Identity* user = nullptr;        // this process's user when null
};

class HostBinary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ZV_HOST_TEST_DIR "/run-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    // The folder `name` of this test's own, empty: made anew.
    std::string emptyFolder(const std::string& name) const {
        std::filesystem::remove_all(path(name));
        std::filesystem::create_directory(path(name));
        return path(name);
    }

    HostRun run(const std::vector<std::string>& args, Stdout sink) const {
        Child child;
        child.sink = sink;
        return run(args, child);
    }

    HostRun run(const std::vector<std::string>& args, const Child& child = Child()) const {
        return finish(start(args, child), child);
    }

    // Starts the host, and answers its process id, or -1.
    // Everything the child needs is made before fork(): it only opens,
    // duplicates descriptors, sets its limit, signals and user, and executes.
    pid_t start(const std::vector<std::string>& args, const Child& child) const {
        const std::string outPath = path("stdout"), errPath = path("stderr");
        int pipeEnds[2] = {-1, -1};
        if (child.sink == Stdout::ClosedPipe) {
            // Nobody will read: the first write fails with EPIPE.
            if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
            close(pipeEnds[0]);
        }
        const char* stdoutFile = child.sink == Stdout::Full ? "/dev/full" : outPath.c_str();
        std::vector<std::string> argvText{ZV_HOST_BINARY};
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argvText) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        std::vector<std::string> envText;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) envText.push_back(*e);
        }
        if (!child.preload.empty()) envText.push_back("LD_PRELOAD=" + child.preload);
        envText.insert(envText.end(), child.environment.begin(), child.environment.end());
        std::vector<char*> envp;
        for (std::string& e : envText) envp.push_back(&e[0]);
        envp.push_back(nullptr);

        const pid_t pid = fork();
        if (pid == 0) {
            const int in = open(child.stdinFile.c_str(), O_RDONLY | O_CLOEXEC);
            const int out = pipeEnds[1] >= 0
                                ? pipeEnds[1]
                                : open(stdoutFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
                dup2(err, 2) < 0) {
                _exit(126);
            }
            // The host gets the default action of the signals it handles,
            // none blocked, whatever this process does with them, as from a
            // shell.
            for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const int s : child.ignoredSignals) signal(s, SIG_IGN);
            signal(SIGXFSZ, child.ignoreFileSizeSignal ? SIG_IGN : SIG_DFL);
            if (child.fileSizeLimit != RLIM_INFINITY) {
                const struct rlimit limit = {child.fileSizeLimit, child.fileSizeLimit};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
            }
            umask(child.umask);
            if (child.user != nullptr &&
                (setgroups(child.user->groups.size(), child.user->groups.data()) != 0 ||
                 setresgid(child.user->gid, child.user->gid, child.user->gid) != 0 ||
                 setresuid(child.user->uid, child.user->uid, child.user->uid) != 0)) {
                _exit(126);
            }
            execve(ZV_HOST_BINARY, argv.data(), envp.data());
            _exit(127);
        }
        if (pipeEnds[1] >= 0) close(pipeEnds[1]);
        return pid;
    }

    // Waits for the host start() started to end, and answers what it did.
    HostRun finish(pid_t pid, const Child& child) const {
        const std::string outPath = path("stdout"), errPath = path("stderr");
        if (pid < 0) return HostRun{-1, "", "cannot run " ZV_HOST_BINARY};
        int wstatus = 0;
        while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
        const int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        return HostRun{status, child.sink == Stdout::File ? slurp(outPath) : "", slurp(errPath)};
    }

    std::string m_dir;
};

TEST_F(HostBinary, DefaultRunListsEveryTypeAndPassesEveryRoundTrip) {
    const HostRun r = run({});
    ASSERT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ("", r.err);
    std::map<int, std::string> rows;  // struct id -> its line
    for (const std::string& line : linesOf(r.out)) {
        std::istringstream words(line);
        int id = 0;
        if (words >> id && TypeManager::instance()->findType(id) != nullptr) rows[id] = line;
    }
    const std::vector<int> ids = TypeManager::instance()->structIds();
    ASSERT_EQ(static_cast<std::size_t>(zvtest::vocabulary::kRegisteredTypes), ids.size());
    EXPECT_EQ(ids.size(), rows.size());
    for (int id : ids) {
        const StructDes& desc = *TypeManager::instance()->findType(id);
        std::istringstream words(rows[id]);
        int shownId = 0;
        std::size_t fields = 0;
        std::string name, keyForm, named, compact;
        words >> shownId >> name >> fields >> keyForm >> named >> compact;
        EXPECT_EQ(desc.name(), name) << rows[id];
        EXPECT_EQ(desc.fieldCount(), fields) << rows[id];
        const host::DictionaryEntry* entry = host::findDictionaryEntry(id);
        EXPECT_EQ(entry ? entry->keyForm : "-", keyForm) << rows[id];
        EXPECT_EQ("ok", named) << rows[id];
        EXPECT_EQ("ok", compact) << rows[id];
    }
    // A few rows against the dictionaries as written.
    EXPECT_TRUE(contains(rows[504], "CAccountInfo")) << rows[504];
    EXPECT_TRUE(contains(rows[11311], " AccountKey ")) << rows[11311];
    EXPECT_TRUE(contains(rows[11334], " DeliveryKey ")) << rows[11334];
    EXPECT_TRUE(contains(rows[19027], " FundFlowKey ")) << rows[19027];
    EXPECT_TRUE(contains(rows[11354], " EmptyKey ") && contains(rows[11354], "trade push of 11328"))
        << rows[11354];
    EXPECT_TRUE(contains(rows[19025], "trade push of 19022")) << rows[19025];
    EXPECT_EQ(std::to_string(zvtest::vocabulary::kClasses) +
                  " message types and 1 account record: all round trips passed",
              linesOf(r.out).back());

    const HostRun help = run({"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_TRUE(contains(help.out, "Usage:") && contains(help.out, "decode STRUCT_ID FILE"));
    EXPECT_EQ("", help.err);
}

std::string text(const bson::BSONObj& obj, const char* key) { return obj[key].str(); }

// Everything a peer learns of a field from the dump, against the registry.
void expectSameField(const FieldDes& f, const bson::BSONObj& dumped) {
    SCOPED_TRACE(f.fieldId());
    EXPECT_EQ(f.fieldId(), dumped["fieldId"].numberInt());
    EXPECT_EQ(f.fieldName(), text(dumped, "name"));
    EXPECT_EQ(static_cast<int>(f.type()), dumped["type"].numberInt());
    EXPECT_EQ(f.typeName(), text(dumped, "typeName"));
    // The reader turns the dump's UTF-8 back into GBK: the registered bytes.
    EXPECT_EQ(f.description(), text(dumped, "description"));
    EXPECT_EQ(host::hexBytes(f.description()), text(dumped, "descriptionGbkHex"));
    EXPECT_EQ(mongo::NumberDouble, dumped["version"].type());
    EXPECT_EQ(f.version(), dumped["version"].numberDouble());
    EXPECT_EQ(f.firstInt(), dumped["firstInt"].numberInt());
    EXPECT_EQ(f.secondInt(), dumped["secondInt"].numberInt());
    EXPECT_EQ(f.validList(), text(dumped, "validList"));
    FieldDes::BoolMap boolMap;
    for (bson::BSONObjIterator it(dumped["boolMap"].Obj()); it.more();) {
        const bson::BSONElement e = it.next();
        boolMap[std::stoi(e.fieldName())] = e.Bool();
    }
    EXPECT_EQ(f.boolMap(), boolMap);
    FieldDes::ListMap listMap;
    for (bson::BSONObjIterator it(dumped["listMap"].Obj()); it.more();) {
        const bson::BSONElement e = it.next();
        std::vector<std::vector<int> >& lists = listMap[e.fieldName()];
        for (bson::BSONObjIterator l(e.Obj()); l.more();) {
            lists.emplace_back();
            for (bson::BSONObjIterator v(l.next().Obj()); v.more();)
                lists.back().push_back(v.next().numberInt());
        }
    }
    EXPECT_EQ(f.listMap(), listMap);
    EXPECT_EQ(f.offset(), dumped["offset"].numberInt());
    EXPECT_EQ(f.flag(), dumped["flag"].Bool());
}

TEST_F(HostBinary, JsonDumpHoldsEveryArgumentOfEveryFieldDescriptor) {
    const HostRun r = run({"--dump-json"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    // Readable by the host's own strict reader.
    const bson::BSONObj dump = host::readJsonDocument(r.out);
    std::vector<bson::BSONElement> types = dump["types"].Array();
    const std::vector<int> ids = TypeManager::instance()->structIds();
    ASSERT_EQ(ids.size(), types.size());
    std::map<int, bson::BSONObj> byFieldId;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const StructDes& desc = *TypeManager::instance()->findType(ids[i]);
        const bson::BSONObj type = types[i].Obj();
        SCOPED_TRACE(desc.name());
        EXPECT_EQ(desc.structId(), type["structId"].numberInt());
        EXPECT_EQ(desc.name(), text(type, "name"));
        EXPECT_EQ(desc.parentId(), type["parentId"].numberInt());
        const std::vector<bson::BSONElement> fields = type["fields"].Array();
        ASSERT_EQ(desc.fieldCount(), fields.size());
        for (std::size_t k = 0; k < fields.size(); ++k) {
            expectSameField(desc.fieldList()[k], fields[k].Obj());
            byFieldId[desc.fieldList()[k].fieldId()] = fields[k].Obj().getOwned();
        }
    }
    EXPECT_EQ(
        11328,
        types[static_cast<std::size_t>(std::find(ids.begin(), ids.end(), 11354) - ids.begin())]
            .Obj()["parentId"]
            .numberInt());

    // Two fields as the dictionaries write them, independent of the registry.
    const bson::BSONObj accountType = byFieldId[1130101];
    EXPECT_EQ(5, accountType["type"].numberInt());
    EXPECT_EQ("d5cbbac5c0e0d0cd", text(accountType, "descriptionGbkHex"));
    EXPECT_EQ(host::utf8ToGbk("账号类型"), text(accountType, "description"));
    EXPECT_TRUE(contains(r.out, "\"description\": \"账号类型\""));
    EXPECT_EQ("0,1,2,3,4,5,6,7,8,9", text(accountType, "validList"));
    EXPECT_EQ(-1, accountType["secondInt"].numberInt());
    const bson::BSONObj bizBalance = byFieldId[1135608];
    EXPECT_EQ(3.0, bizBalance["version"].numberDouble());
    const bson::BSONObj flags = bizBalance["boolMap"].Obj();
    EXPECT_EQ(1, flags.nFields());
    EXPECT_TRUE(flags["1"].Bool());
    EXPECT_EQ(504, byFieldId[1135603]["secondInt"].numberInt());  // an account record field

    // The same text into a file.
    const HostRun toFile = run({"--dump-json", path("vocabulary.json")});
    EXPECT_EQ(0, toFile.status) << toFile.err;
    EXPECT_EQ("", toFile.out);
    EXPECT_EQ(r.out, slurp(path("vocabulary.json")));
}

// A value as libbson's JSON parser reads it (a second parser, apart from the
// host's own reader), copied out of libbson's document: its BSON type, its
// value, and for a document or an array its members in order.
struct Value {
    bson_type_t type = BSON_TYPE_EOD;  // EOD: no such member, or unparsable text
    std::string text;                  // a string, or the parser's error
    std::int64_t integer = 0;
    double number = 0;
    bool boolean = false;
    std::vector<std::pair<std::string, Value> > members;

    const Value& operator[](const std::string& key) const {
        static const Value missing;
        for (const auto& m : members) {
            if (m.first == key) return m.second;
        }
        return missing;
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> names;
        for (const auto& m : members) names.push_back(m.first);
        return names;
    }
    std::string utf8() const { return type == BSON_TYPE_UTF8 ? text : "<not a string>"; }
    std::int64_t int32() const { return type == BSON_TYPE_INT32 ? integer : INT64_MIN; }
    bool operator==(const Value& other) const {
        return type == other.type && text == other.text && integer == other.integer &&
               number == other.number && boolean == other.boolean && members == other.members;
    }
};

std::ostream& operator<<(std::ostream& os, const Value& v) {
    os << "type " << v.type << ' ';
    switch (v.type) {
        case BSON_TYPE_UTF8: return os << '"' << v.text << '"';
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64: return os << v.integer;
        case BSON_TYPE_DOUBLE: return os << v.number;
        case BSON_TYPE_BOOL: return os << v.boolean;
        default: return os << v.members.size() << " members";
    }
}

void readMembers(bson_iter_t* it, Value& into);

Value valueAt(bson_iter_t* it) {
    Value v;
    v.type = bson_iter_type(it);
    switch (v.type) {
        case BSON_TYPE_UTF8: {
            std::uint32_t length = 0;
            const char* text = bson_iter_utf8(it, &length);
            v.text.assign(text, length);
            break;
        }
        case BSON_TYPE_INT32: v.integer = bson_iter_int32(it); break;
        case BSON_TYPE_INT64: v.integer = bson_iter_int64(it); break;
        case BSON_TYPE_DOUBLE: v.number = bson_iter_double(it); break;
        case BSON_TYPE_BOOL: v.boolean = bson_iter_bool(it); break;
        case BSON_TYPE_DOCUMENT:
        case BSON_TYPE_ARRAY: {
            bson_iter_t child;
            if (bson_iter_recurse(it, &child)) readMembers(&child, v);
            break;
        }
        default: break;
    }
    return v;
}

void readMembers(bson_iter_t* it, Value& into) {
    while (bson_iter_next(it)) into.members.emplace_back(bson_iter_key(it), valueAt(it));
}

// JSON text through libbson: a document, or type EOD with the error.
Value libbsonRead(const std::string& json) {
    Value top;
    bson_error_t error;
    bson_t* doc = bson_new_from_json(reinterpret_cast<const std::uint8_t*>(json.data()),
                                     static_cast<ssize_t>(json.size()), &error);
    if (doc == nullptr) {
        top.text = error.message;
        return top;
    }
    top.type = BSON_TYPE_DOCUMENT;
    bson_iter_t it;
    if (bson_iter_init(&it, doc)) readMembers(&it, top);
    bson_destroy(doc);
    return top;
}

// GBK bytes written as hex, converted with glibc's iconv directly.
std::string utf8OfGbkHex(const std::string& hex) {
    std::string gbk;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        gbk.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
    std::string utf8(4 * gbk.size(), '\0');
    char* in = &gbk[0];
    char* out = &utf8[0];
    std::size_t inLeft = gbk.size(), outLeft = utf8.size();
    const std::size_t converted = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (converted == static_cast<std::size_t>(-1)) return "<not GBK>";
    utf8.resize(utf8.size() - outLeft);
    return utf8;
}

// The dump as libbson reads it, against the vocabulary table: its structure,
// and every column of every field descriptor the table lists. The table
// writes each default as JSON text of its own, which libbson reads too.
TEST_F(HostBinary, JsonDumpReadByLibbsonMatchesTheVocabularyTable) {
    const HostRun r = run({"--dump-json"});
    ASSERT_EQ(0, r.status) << r.err;
    const Value dump = libbsonRead(r.out);
    ASSERT_EQ(BSON_TYPE_DOCUMENT, dump.type) << dump.text;
    ASSERT_EQ((std::vector<std::string>{"libraryVersion", "types"}), dump.keys());
    EXPECT_EQ(ZV_VERSION_STRING, dump["libraryVersion"].utf8());
    ASSERT_EQ(BSON_TYPE_ARRAY, dump["types"].type);

    const std::vector<std::string> typeKeys{"structId", "name", "parentId", "keyForm", "fields"};
    const std::vector<std::string> fieldKeys{
        "fieldId",           "name",    "type",     "typeName",  "description",
        "descriptionGbkHex", "version", "firstInt", "secondInt", "validList",
        "boolMap",           "listMap", "offset",   "flag",      "default"};
    std::map<std::int64_t, const Value*> typeById;
    // By struct id and field id: a trade push lists its response's fields.
    std::map<std::pair<std::int64_t, std::int64_t>, const Value*> fieldByIds;
    std::size_t dumpedMessageFields = 0;
    for (const auto& t : dump["types"].members) {
        const Value& type = t.second;
        ASSERT_EQ(typeKeys, type.keys());
        const std::int64_t structId = type["structId"].int32();
        typeById[structId] = &type;
        const bool message = type["keyForm"].type != BSON_TYPE_NULL;
        for (const auto& f : type["fields"].members) {
            ASSERT_EQ(fieldKeys, f.second.keys()) << structId;
            fieldByIds[{structId, f.second["fieldId"].int32()}] = &f.second;
            if (message) ++dumpedMessageFields;
        }
    }
    // The account record is no message: it has no key form.
    ASSERT_TRUE(typeById.count(504));
    EXPECT_EQ(BSON_TYPE_NULL, (*typeById[504])["keyForm"].type);

    std::size_t rows = 0;
    for (const zvtest::ContractRow& row : zvtest::contract()) {
        ++rows;
        const std::int64_t structId = row.structId;
        const std::int64_t fieldId = row.fieldId;
        SCOPED_TRACE(row.name + "." + row.fieldName);
        ASSERT_TRUE(typeById.count(structId) && fieldByIds.count({structId, fieldId}));
        const Value& type = *typeById[structId];
        EXPECT_EQ(row.parentId, type["parentId"].int32());
        EXPECT_EQ(row.name, type["name"].utf8());
        EXPECT_EQ(row.keyForm, type["keyForm"].utf8());

        const Value& field = *fieldByIds[{structId, fieldId}];
        EXPECT_EQ(row.fieldName, field["name"].utf8());
        EXPECT_EQ(row.typeCode, field["type"].int32());
        EXPECT_EQ(row.typeName, field["typeName"].utf8());
        EXPECT_EQ(row.descriptionHex, field["descriptionGbkHex"].utf8());
        EXPECT_EQ(utf8OfGbkHex(row.descriptionHex), field["description"].utf8());
        ASSERT_EQ(BSON_TYPE_DOUBLE, field["version"].type);
        EXPECT_EQ(row.version, field["version"].number);
        EXPECT_EQ(row.firstInt, field["firstInt"].int32());
        EXPECT_EQ(row.secondInt, field["secondInt"].int32());
        EXPECT_EQ(row.validList, field["validList"].utf8());
        std::string boolMap;
        for (const auto& e : field["boolMap"].members) {
            if (!boolMap.empty()) boolMap += ',';
            boolMap += e.first + ':' +
                       (e.second.type != BSON_TYPE_BOOL ? "?"
                        : e.second.boolean              ? "true"
                                                        : "false");
        }
        EXPECT_EQ(row.boolMap, boolMap);

        const std::string& text = row.defaultText;
        const Value& dumped = field["default"];
        if (row.typeName == "double") {
            // The table's shortest text may have no point ("0"): it is the
            // member's type that makes it a double.
            double expected = 0;
            const std::from_chars_result parsed =
                std::from_chars(text.data(), text.data() + text.size(), expected);
            ASSERT_TRUE(parsed.ec == std::errc() && parsed.ptr == text.data() + text.size());
            ASSERT_EQ(BSON_TYPE_DOUBLE, dumped.type);
            EXPECT_EQ(expected, dumped.number);
            continue;
        }
        // Same BSON type and value, as libbson reads both texts: a 64-bit
        // default is no 32-bit one.
        const Value expected = libbsonRead("{\"default\": " + text + "}");
        ASSERT_EQ(BSON_TYPE_DOCUMENT, expected.type) << expected.text;
        EXPECT_EQ(expected["default"], dumped);
    }
    EXPECT_EQ(dumpedMessageFields, rows);
}

const char kLoginJson[] =
    "{\n"
    "  \"accountType\": \"1\",\n"
    "  \"branchNo\": \"营业部\",\n"
    "  \"userName\": \"张三\",\n"
    "  \"password\": \"s3cr3t!\"\n"
    "}\n";

TEST_F(HostBinary, DecodesALoginRequestMasksItsPasswordAndWritesBothForms) {
    spit(path("login.json"), kLoginJson);
    const HostRun named =
        run({"decode", "11301", path("login.json"), "--json", "--write", path("named.bson")});
    ASSERT_EQ(0, named.status) << named.err;
    EXPECT_EQ("", named.err);
    const std::vector<std::string> lines = linesOf(named.out);
    ASSERT_EQ(6u, lines.size()) << named.out;
    EXPECT_EQ("HGTLoginReq (struct id 11301, 4 fields)", lines[0]);
    EXPECT_EQ("  1130101  accountType  std::string  \"1\"", lines[1]);
    EXPECT_EQ("  1130102  branchNo     std::string  \"营业部\"", lines[2]);
    EXPECT_EQ("  1130103  userName     std::string  \"张三\"", lines[3]);
    EXPECT_EQ("  1130104  password     std::string  ******", lines[4]);
    EXPECT_FALSE(contains(named.out, "s3cr3t"));

    const HostRun compact = run({"decode", "11301", path("login.json"), "--json", "--form",
                                 "compact", "--write", path("compact.bson")});
    ASSERT_EQ(0, compact.status) << compact.err;
    EXPECT_FALSE(contains(compact.out, "s3cr3t"));

    // What was written reads back as the request, in the form asked for.
    HGTLoginReq expected;
    expected.accountType = "1";
    expected.branchNo = host::utf8ToGbk("营业部");
    expected.userName = host::utf8ToGbk("张三");
    expected.password = "s3cr3t!";
    const struct {
        const char* file;
        DocumentForm form;
        bson::BSONObj written;
    } outputs[] = {{"named.bson", DocumentForm::Named, samples::namedDocument(expected)},
                   {"compact.bson", DocumentForm::Compact, samples::compactDocument(expected)}};
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.file);
        const std::string bytes = slurp(path(o.file));
        EXPECT_EQ(std::string(o.written.objdata(), static_cast<std::size_t>(o.written.objsize())),
                  bytes);
        const boost::shared_ptr<IData> back =
            TypeManager::instance()->createFromBytes(11301, bytes.data(), bytes.size(), o.form);
        ASSERT_TRUE(back);
        EXPECT_TRUE(samples::sameContent(expected, *back));
        // The host reads its own output as BSON and prints the same message.
        const HostRun again = run({"decode", "11301", path(o.file)});
        EXPECT_EQ(0, again.status) << again.err;
        const std::vector<std::string> againLines = linesOf(again.out);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), againLines);
    }
    EXPECT_EQ("written " + path("named.bson") + ": named form, " +
                  std::to_string(outputs[0].written.objsize()) + " bytes",
              lines[5]);
}

TEST_F(HostBinary, BadInputExitsNonZeroWithAMessageOnStderr) {
    spit(path("login.json"), kLoginJson);
    spit(path("trailing-comma.json"), "{\"accountType\": \"1\",}");
    spit(path("after-nul.json"), std::string("{\"accountType\": \"1\"}\0garbage\xff", 29));
    spit(path("empty.bson"), "");
    const bson::BSONObj doc = samples::namedDocument(*samples::sampleMessage(11301));
    spit(path("truncated.bson"),
         std::string(doc.objdata(), static_cast<std::size_t>(doc.objsize() - 3)));
    std::filesystem::create_directory(path("dir"));
    // A full device of this test's own where one can be made: a host that
    // wrongly replaced it would not replace the machine's.
    const std::string full = mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0
                                 ? path("full")
                                 : "/dev/full";

    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"decode", "11301", path("missing.bson")}, 1, "cannot open " + path("missing.bson")},
        {{"decode", "11301", path("dir")}, 1, "is a directory"},
        {{"decode", "12345", path("login.json"), "--json"}, 1, "unknown struct id 12345"},
        {{"decode", "-1", path("login.json"), "--json"}, 1, "unknown struct id -1"},
        {{"decode", "--json", "--", "-1", path("login.json")}, 1, "unknown struct id -1"},
        {{"decode", "11301", path("truncated.bson")}, 1, "malformed BSON"},
        {{"decode", "11301", path("empty.bson")}, 1, "malformed BSON"},
        {{"decode", "11301", path("login.json")}, 1, "add --json"},
        {{"decode", "11301", path("trailing-comma.json"), "--json"},
         1,
         "malformed JSON: parse error at line 1, column 21: syntax error while parsing object "
         "key - unexpected '}'; expected string literal at byte 20"},
        {{"decode", "11301", path("after-nul.json"), "--json"},
         1,
         path("after-nul.json") +
             ": malformed JSON: only whitespace may follow the document, not 0x00 at byte 20"},
        {{"decode", "11301", path("login.json"), "--json", "--write", path("no/such/dir.bson")},
         1,
         "cannot create " + path("no/such/dir.bson") + ": " + std::strerror(ENOENT)},
        {{"decode", "11301", path("login.json"), "--json", "--write", path("dir")},
         1,
         "cannot create " + path("dir") + ": " + std::strerror(EISDIR)},
        {{"--dump-json", path("no/such/dir.json")}, 1, "cannot create"},
        {{"--dump-json", full}, 1, "cannot write " + full + ": " + std::strerror(ENOSPC)},
        {{"decode", "11301"}, 2, "decode takes a struct id and a file"},
        {{"decode", "113o1", path("login.json")}, 2, "struct id must be a number"},
        {{"decode", "99999999999", path("login.json")},
         2,
         "the struct id 99999999999 is out of range (-2147483648 to 2147483647)"},
        {{"decode", "-2147483649", path("login.json")}, 2, "struct id -2147483649 is out of range"},
        {{"decode", "2147483647", path("login.json"), "--json"}, 1, "unknown struct id 2147483647"},
        {{"decode", "11301", path("login.json"), "--form", "wide"},
         2,
         "--form is named or compact"},
        {{"decode", "11301", path("login.json"), "--write"}, 2, "--write needs a value"},
        {{"decode", "11301", path("login.json"), "--write", ""},
         2,
         "--write needs a file name, not an empty one"},
        {{"--dump-json", ""}, 2, "--dump-json needs a file name, not an empty one"},
        {{"decode", "11301", path("login.json"), "--write="},
         2,
         "--write needs a file name, not an empty one"},
        {{"--dump-json="}, 2, "--dump-json needs a file name, not an empty one"},
        {{"decode", "11301", path("login.json"), "--form=wide"},
         2,
         "--form is named or compact, not 'wide'"},
        {{"decode", "11301", path("login.json"), "--json=yes"}, 2, "--json takes no value"},
        {{"--dump-json=a", "b"}, 2, "at most one file"},
        {{"decode", "11301", path("login.json"), "--json", "--form", "compact"},
         2,
         "--form names the form --write writes OUT in: give --write OUT too"},
        {{"decode", "--form", "named", "11301", path("login.json")}, 2, "give --write OUT too"},
        {{"decode", "11301", path("login.json"), "--verbose"}, 2, "unknown option --verbose"},
        {{"--dump-json", "a", "b"}, 2, "at most one file"},
        {{"--dump-json", "--", "a", "b"}, 2, "at most one file"},
        {{"decode", "11301", "--", path("login.json"), "--json"}, 2, "decode takes a struct id"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
    };
    for (const auto& c : cases) {
        std::string command;
        for (const std::string& a : c.args) command += " " + a;
        SCOPED_TRACE(command);
        const HostRun r = run(c.args);
        EXPECT_EQ(c.status, r.status) << r.out << r.err;
        EXPECT_EQ(0u, r.err.find("zelvane-host: ")) << r.err;
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        if (c.status == 2) {
            // What is wrong, and where to read more: not the whole usage.
            const std::vector<std::string> lines = linesOf(r.err);
            ASSERT_EQ(2u, lines.size()) << r.err;
            EXPECT_EQ("Try 'zelvane-host --help' for more information.", lines[1]);
            EXPECT_FALSE(contains(r.err, "Usage:")) << r.err;
        } else {
            EXPECT_EQ(1u, linesOf(r.err).size()) << r.err;
        }
        // Only a message that was read is printed (before its output fails).
        const bool printed = c.args.size() > 4 && c.args[4] == "--write";
        EXPECT_EQ(printed, contains(r.out, "HGTLoginReq (struct id 11301")) << r.out;
        if (!printed) {
            EXPECT_EQ("", r.out);
        }
    }
}

TEST_F(HostBinary, DoubleDashEndsTheOptions) {
    spit(path("-login.json"), kLoginJson);
    const HostRun decoded = run({"decode", "--json", "--", "11301", path("-login.json")});
    EXPECT_EQ(0, decoded.status) << decoded.err;
    EXPECT_EQ(0u, decoded.out.find("HGTLoginReq (struct id 11301, 4 fields)\n")) << decoded.out;
    // Relative names that look like options.
    const std::string here = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    const HostRun relative = run({"decode", "--json", "11301", "--", "-login.json"});
    const HostRun dumped = run({"--dump-json", "--", "-vocabulary.json"});
    std::filesystem::current_path(here);
    EXPECT_EQ(0, relative.status) << relative.err;
    EXPECT_EQ(decoded.out, relative.out);
    EXPECT_EQ(0, dumped.status) << dumped.err;
    EXPECT_EQ("", dumped.out);
    EXPECT_EQ(0u, slurp(path("-vocabulary.json")).find("{")) << "no dump written";
}

// A value after '=' is the value given as the next argument.
TEST_F(HostBinary, OptionValueMayFollowAnEqualsSign) {
    spit(path("login.json"), kLoginJson);
    const std::string login = path("login.json"), out = path("out.bson");
    const struct {
        std::vector<std::string> apart, joined;
    } cases[] = {
        {{"decode", "11301", login, "--json", "--write", out},
         {"decode", "11301", login, "--json", "--write=" + out}},
        {{"decode", "--form", "compact", "--write", out, "11301", login, "--json"},
         {"decode", "--form=compact", "--write=" + out, "11301", login, "--json"}},
        {{"--dump-json", out}, {"--dump-json=" + out}},
        {{"--dump-json"}, {"--dump-json=-"}},
    };
    for (const auto& c : cases) {
        std::string command;
        for (const std::string& a : c.joined) command += " " + a;
        SCOPED_TRACE(command);
        std::filesystem::remove(out);
        const HostRun apart = run(c.apart);
        ASSERT_EQ(0, apart.status) << apart.err;
        const std::string written = slurp(out);
        std::filesystem::remove(out);
        const HostRun joined = run(c.joined);
        EXPECT_EQ(0, joined.status) << joined.err;
        // Whole dumps: said apart, they would fill the screen.
        EXPECT_TRUE(apart.out == joined.out) << joined.out.substr(0, 200);
        EXPECT_TRUE(written == slurp(out)) << slurp(out).substr(0, 200);
    }
}

std::vector<std::string> entriesOf(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Ownership {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Ownership& o) const {
        return uid == o.uid && gid == o.gid && mode == o.mode;
    }
};

std::ostream& operator<<(std::ostream& os, const Ownership& o) {
    return os << o.uid << ':' << o.gid << " mode " << std::oct << o.mode << std::dec;
}

Ownership ownershipOf(const std::string& file) {
    struct stat info;
    if (stat(file.c_str(), &info) != 0) return Ownership{0, 0, 0};
    return Ownership{info.st_uid, info.st_gid, info.st_mode & 07777};
}

mode_t modeOf(const std::string& file) { return ownershipOf(file).mode; }

bool isSymlink(const std::string& file) {
    struct stat info;
    return lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A write that fails part way, here at the file size limit, leaves the file it
// was to replace as it was, and nothing beside it, whether the host gets
// SIGXFSZ or only the error.
TEST_F(HostBinary, FailedWriteLeavesTheOldFileAsItWas) {
    const rlim_t kLimit = 4096;
    // The password is printed masked: a few short lines on standard output,
    // and a document three times the limit.
    spit(path("big.json"),
         "{\"accountType\": \"1\", \"password\": \"" + std::string(3 * kLimit, 'p') + "\"}");
    std::filesystem::create_directory(path("out"));
    const std::string old("old content\0\xff\n", 15);
    const std::string kept = path("out/kept.bson"), link = path("out/link.bson"),
                      fresh = path("out/new.bson");
    const struct {
        const char* what;
        std::string out;
        bool existed;
    } outs[] = {{"existing file", kept, true},
                {"link to an existing file", link, true},
                {"new file", fresh, false}};
    for (const auto& o : outs) {
        const std::vector<std::vector<std::string> > commands = {
            {"decode", "11301", path("big.json"), "--json", "--write", o.out},
            {"decode", "11301", path("big.json"), "--json", "--form", "compact", "--write", o.out},
            {"--dump-json", o.out},
        };
        for (const std::vector<std::string>& args : commands) {
            for (const bool ignoreSignal : {true, false}) {
                std::string command;
                for (const std::string& a : args) command += " " + a;
                SCOPED_TRACE(std::string(o.what) + (ignoreSignal ? ", SIGXFSZ ignored:" : ":") +
                             command);
                emptyFolder("out");
                spit(kept, old);
                ASSERT_EQ(0, chmod(kept.c_str(), 0640));
                ASSERT_EQ(0, symlink("kept.bson", link.c_str()));
                Child child;
                child.fileSizeLimit = kLimit;
                child.ignoreFileSizeSignal = ignoreSignal;
                const HostRun r = run(args, child);
                EXPECT_EQ(1, r.status) << r.err;
                EXPECT_EQ("zelvane-host: error: cannot write " + o.out + ": " +
                              std::strerror(EFBIG) +
                              (o.existed ? " (the file is left as it was)" : "") + "\n",
                          r.err);
                EXPECT_EQ(old, slurp(kept));
                EXPECT_EQ(0640u, modeOf(kept));
                EXPECT_TRUE(isSymlink(link));
                EXPECT_EQ((std::vector<std::string>{"kept.bson", "link.bson"}),
                          entriesOf(path("out")));
            }
        }
    }
}

// A written file replaces the old one whole: a new file gets 0666 less the
// umask, an existing one keeps its mode, a link stays a link to the file it
// named.
TEST_F(HostBinary, WrittenFileKeepsItsModeAndItsLinks) {
    const HostRun reference = run({"--dump-json"});
    ASSERT_EQ(0, reference.status) << reference.err;
    std::filesystem::create_directory(path("out"));
    const std::string out = path("out/vocabulary.json"), link = path("out/link.json");
    const struct {
        const char* what;
        mode_t umask;
        mode_t existingMode;  // 0: no file before
        bool throughLink;
        mode_t mode;
    } cases[] = {
        {"new file", 022, 0, false, 0644},
        {"new file, umask 027", 027, 0, false, 0640},
        {"new file, no umask", 0, 0, false, 0666},
        {"new file behind a dangling link", 027, 0, true, 0640},
        {"existing file", 022, 0604, false, 0604},
        {"existing file, umask 077", 077, 0664, false, 0664},
        {"existing file behind a link", 077, 0604, true, 0604},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emptyFolder("out");
        if (c.existingMode != 0) {
            spit(out, "old");
            ASSERT_EQ(0, chmod(out.c_str(), c.existingMode));
        }
        if (c.throughLink) {
            ASSERT_EQ(0, symlink("vocabulary.json", link.c_str()));
        }
        Child child;
        child.umask = c.umask;
        const HostRun r = run({"--dump-json", c.throughLink ? link : out}, child);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(reference.out, slurp(out));
        EXPECT_EQ(c.mode, modeOf(out));
        EXPECT_EQ(c.throughLink, isSymlink(link));
        const std::vector<std::string> entries =
            c.throughLink ? std::vector<std::string>{"link.json", "vocabulary.json"}
                          : std::vector<std::string>{"vocabulary.json"};
        EXPECT_EQ(entries, entriesOf(path("out")));
    }
}

// The user a test runs the host as: nobody, or its usual ids where no
// passwd entry names it.
Identity otherUser() {
    const passwd* entry = getpwnam("nobody");
    const uid_t uid = entry != nullptr ? entry->pw_uid : 65534;
    const gid_t gid = entry != nullptr ? entry->pw_gid : 65534;
    return Identity{uid, gid, {gid}};
}

// A file that root replaces keeps its owner, its group and its mode, the
// set-user-ID bit that a change of owner clears included. A read-only file is
// root's to write, as it is in place.
TEST_F(HostBinary, RootKeepsTheOwnerOfTheFileItReplaces) {
    if (geteuid() != 0) GTEST_SKIP() << "not run as root: no file of another user can be made";
    const HostRun reference = run({"--dump-json"});
    ASSERT_EQ(0, reference.status) << reference.err;
    const Identity other = otherUser();
    const std::string out = path("out/vocabulary.json");
    const struct {
        const char* what;
        Ownership before;
    } cases[] = {
        {"another user's file", {other.uid, other.gid, 0640}},
        {"another user's set-user-ID program", {other.uid, other.gid, 04755}},
        {"root's read-only file", {0, 0, 0444}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emptyFolder("out");
        spit(out, "old");
        ASSERT_EQ(0, chown(out.c_str(), c.before.uid, c.before.gid));
        ASSERT_EQ(0, chmod(out.c_str(), c.before.mode));
        const HostRun r = run({"--dump-json", out});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_TRUE(slurp(out) == reference.out) << "OUT is not the dump";
        EXPECT_EQ(c.before, ownershipOf(out));
    }
}

// Another user replaces only a file it may write, as in place: its own
// read-only file is refused, and so is root's. The file it replaces becomes
// its own, with the old group when it is in that group.
TEST_F(HostBinary, AnotherUserReplacesOnlyAFileItMayWrite) {
    if (geteuid() != 0) GTEST_SKIP() << "not run as root: cannot run the host as another user";
    const gid_t kSharedGroup = 4242;  // a group of the user's that is not its own
    Identity user = otherUser();
    user.groups.push_back(kSharedGroup);
    Child child;
    child.user = &user;
    // The user reaches the files of this test through its folder.
    ASSERT_EQ(0, chmod(m_dir.c_str(), 0711));
    const HostRun reference = run({"--dump-json"}, child);
    if (reference.status != 0) {
        GTEST_SKIP() << "the host does not run as uid " << user.uid << " here (status "
                     << reference.status << "): " << reference.err
                     << " (a build tree other users may not read?)";
    }
    const std::string out = path("out/vocabulary.json");
    const struct {
        const char* what;
        Ownership before;
        bool written;
        Ownership after;
    } cases[] = {
        {"its own read-only file", {user.uid, user.gid, 0444}, false, {user.uid, user.gid, 0444}},
        {"root's file", {0, 0, 0644}, false, {0, 0, 0644}},
        {"root's file that anyone may write", {0, 0, 0666}, true, {user.uid, user.gid, 0666}},
        {"root's file of a group the user is in",
         {0, kSharedGroup, 0664},
         true,
         {user.uid, kSharedGroup, 0664}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emptyFolder("out");
        ASSERT_EQ(0, chown(path("out").c_str(), user.uid, user.gid));
        spit(out, "old");
        ASSERT_EQ(0, chown(out.c_str(), c.before.uid, c.before.gid));
        ASSERT_EQ(0, chmod(out.c_str(), c.before.mode));
        const HostRun r = run({"--dump-json", out}, child);
        if (c.written) {
            EXPECT_EQ(0, r.status) << r.err;
            EXPECT_TRUE(slurp(out) == reference.out) << "OUT is not the dump";
        } else {
            EXPECT_EQ(1, r.status);
            EXPECT_EQ("zelvane-host: error: cannot write " + out + ": " + std::strerror(EACCES) +
                          " (the file is left as it was)\n",
                      r.err);
            EXPECT_EQ("old", slurp(out).substr(0, 40));
        }
        EXPECT_EQ(c.after, ownershipOf(out));
        EXPECT_EQ(std::vector<std::string>{"vocabulary.json"}, entriesOf(path("out")));
    }
}

// A host ended by SIGINT, SIGTERM or SIGHUP while its new file is made
// leaves the old file as it was and nothing beside it. A signal that was
// ignored when the host started (nohup) stays ignored: the host goes on.
TEST_F(HostBinary, SignalledWriteLeavesNothingBehind) {
    const HostRun reference = run({"--dump-json"});
    ASSERT_EQ(0, reference.status) << reference.err;
    const std::string out = path("out/vocabulary.json");
    const struct {
        const char* what;
        int signal;
        bool existed;
        bool ignored;
    } cases[] = {
        {"SIGINT", SIGINT, true, false},
        {"SIGTERM, no file before", SIGTERM, false, false},
        {"SIGHUP", SIGHUP, true, false},
        {"SIGHUP ignored from the start", SIGHUP, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emptyFolder("out");
        if (c.existed) spit(out, "old");
        Child child;
        child.preload = ZV_SYNC_PROBE_LIBRARY;
        child.environment = {"ZV_STOP_AT_FSYNC=1"};
        if (c.ignored) child.ignoredSignals = {c.signal};
        const pid_t pid = start({"--dump-json", out}, child);
        ASSERT_LT(0, pid);
        int wstatus = 0;
        while (waitpid(pid, &wstatus, WUNTRACED) < 0 && errno == EINTR) {
        }
        if (!WIFSTOPPED(wstatus)) {
            ADD_FAILURE() << "the host did not stop at the sync of its new file";
            continue;
        }
        // Stopped with its new file written beside the old one.
        EXPECT_EQ(c.existed ? 2u : 1u, entriesOf(path("out")).size());
        kill(pid, c.signal);
        kill(pid, SIGCONT);
        const HostRun r = finish(pid, child);
        if (c.ignored) {
            EXPECT_EQ(0, r.status) << r.err;
            EXPECT_TRUE(slurp(out) == reference.out) << "OUT is not the dump";
            // The new file replaced the old one: nothing beside it.
            EXPECT_EQ(std::vector<std::string>{"vocabulary.json"}, entriesOf(path("out")));
            continue;
        }
        EXPECT_EQ(128 + c.signal, r.status) << r.err;
        EXPECT_EQ("", r.err);
        const std::vector<std::string> left =
            c.existed ? std::vector<std::string>{"vocabulary.json"} : std::vector<std::string>{};
        EXPECT_EQ(left, entriesOf(path("out")));
        if (c.existed) {
            EXPECT_EQ("old", slurp(out).substr(0, 40));
        }
    }
}

// The new file is synced, renamed over the old one, and then the directory
// that holds it is synced, so that the rename too is on disk: the directory
// of the file a link leads to, not the link's.
TEST_F(HostBinary, ReplacedFileIsOnDiskWithItsDirectory) {
    const std::string out = path("out/vocabulary.json"), link = path("other/link.json");
    const std::string log = path("sync.log");
    const struct {
        const char* what;
        bool existed;
        bool throughLink;
    } cases[] = {
        {"new file", false, false},
        {"existing file", true, false},
        {"file behind a link in another directory", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* d : {"out", "other"}) {
            emptyFolder(d);
        }
        std::filesystem::remove(log);
        if (c.existed) spit(out, "old");
        if (c.throughLink) {
            ASSERT_EQ(0, symlink(out.c_str(), link.c_str()));
        }
        Child child;
        child.preload = ZV_SYNC_PROBE_LIBRARY;
        child.environment = {"ZV_SYNC_LOG=" + log};
        const HostRun r = run({"--dump-json", c.throughLink ? link : out}, child);
        EXPECT_EQ(0, r.status) << r.err;
        const std::vector<std::string> lines = linesOf(slurp(log));
        ASSERT_EQ(3u, lines.size()) << slurp(log);
        const std::string directory = std::filesystem::canonical(path("out"));
        EXPECT_EQ(0u, lines[0].find("fsync file " + directory + "/.")) << lines[0];
        EXPECT_EQ(0u, lines[1].find("rename ")) << lines[1];
        EXPECT_EQ(" " + out, lines[1].substr(lines[1].find_last_of(' '))) << lines[1];
        EXPECT_EQ("fsync directory " + directory, lines[2]);
    }
}

// What is no regular file cannot be replaced by another file: a FIFO, a
// device and /dev/stdout are written in place, and /dev/stdout after what
// the host printed there already.
TEST_F(HostBinary, OutThatIsNoRegularFileIsWrittenInPlace) {
    spit(path("login.json"), kLoginJson);
    const HostRun reference =
        run({"decode", "11301", path("login.json"), "--json", "--write", path("reference.bson")});
    ASSERT_EQ(0, reference.status) << reference.err;
    const std::string bson = slurp(path("reference.bson"));
    const std::string printed = reference.out.substr(0, reference.out.find("written "));

    // A FIFO, read from this process.
    const std::string fifo = path("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_LE(0, reader);
    const HostRun toFifo = run({"decode", "11301", path("login.json"), "--json", "--write", fifo});
    EXPECT_EQ(0, toFifo.status) << toFifo.err;
    std::string fromFifo(bson.size() + 1, '\0');
    const ssize_t n = read(reader, &fromFifo[0], fromFifo.size());
    close(reader);
    fromFifo.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_EQ(bson, fromFifo);
    struct stat info;
    ASSERT_EQ(0, lstat(fifo.c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A device of its own, the null device's numbers, where one can be made.
    const std::string device = path("null");
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        const HostRun toDevice = run({"--dump-json", device});
        EXPECT_EQ(0, toDevice.status) << toDevice.err;
        ASSERT_EQ(0, lstat(device.c_str(), &info));
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    } else {
        std::cout << "no device made here (" << std::strerror(errno) << "): not tried\n";
    }

    // /dev/stdout through a link of this test's own: the link stays, and
    // standard output holds the printed message, the document, then the
    // line that says it was written.
    const std::string stdoutLink = path("stdout-link");
    ASSERT_EQ(0, symlink("/dev/stdout", stdoutLink.c_str()));
    const HostRun toStdout =
        run({"decode", "11301", path("login.json"), "--json", "--write", stdoutLink});
    EXPECT_EQ(0, toStdout.status) << toStdout.err;
    EXPECT_EQ(printed + bson + "written " + stdoutLink + ": named form, " +
                  std::to_string(bson.size()) + " bytes\n",
              toStdout.out);
    EXPECT_TRUE(isSymlink(stdoutLink));
    const HostRun dumped = run({"--dump-json", stdoutLink});
    EXPECT_EQ(0, dumped.status) << dumped.err;
    EXPECT_EQ(0u, dumped.out.find("{\n  \"libraryVersion\": ")) << dumped.out.substr(0, 100);
    EXPECT_TRUE(isSymlink(stdoutLink));
}

// "-" is standard input for decode and standard output for --write and
// --dump-json, after "--" too.
TEST_F(HostBinary, DashIsTheStandardStream) {
    spit(path("login.json"), kLoginJson);
    const HostRun fromFile =
        run({"decode", "11301", path("login.json"), "--json", "--write", path("login.bson")});
    ASSERT_EQ(0, fromFile.status) << fromFile.err;
    const std::string printed = fromFile.out.substr(0, fromFile.out.find("written "));
    const struct {
        std::vector<std::string> args;
        std::string input;
    } decodes[] = {
        {{"decode", "11301", "-", "--json"}, path("login.json")},
        {{"decode", "--json", "11301", "--", "-"}, path("login.json")},
        {{"decode", "11301", "-"}, path("login.bson")},
    };
    for (const auto& d : decodes) {
        std::string command;
        for (const std::string& a : d.args) command += " " + a;
        SCOPED_TRACE(command + " < " + d.input);
        Child child;
        child.stdinFile = d.input;
        const HostRun r = run(d.args, child);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(printed, r.out);
    }
    const HostRun dump = run({"--dump-json"});
    ASSERT_EQ(0, dump.status) << dump.err;
    // Run here, where a file named "-" would be seen and cleaned up.
    const std::string here = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--dump-json", "-"}, {"--dump-json", "--", "-"}}) {
        SCOPED_TRACE(args.back());
        const HostRun r = run(args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(dump.out, r.out);
        EXPECT_FALSE(std::filesystem::exists("-"));
    }
    // OUT "-" too, after the printed message; "./-" is a file of that name.
    const std::string bson = slurp(path("login.bson"));
    const std::string written = ": named form, " + std::to_string(bson.size()) + " bytes\n";
    for (const char* option : {"--write", "--write=-"}) {
        SCOPED_TRACE(option);
        std::vector<std::string> args{"decode", "11301", path("login.json"), "--json", option};
        if (args.back() == "--write") args.push_back("-");
        const HostRun r = run(args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(printed + bson + "written standard output" + written, r.out);
        EXPECT_FALSE(std::filesystem::exists("-"));
    }
    const HostRun toDashFile =
        run({"decode", "11301", path("login.json"), "--json", "--write", "./-"});
    EXPECT_EQ(0, toDashFile.status) << toDashFile.err;
    EXPECT_EQ(printed + "written ./-" + written, toDashFile.out);
    EXPECT_EQ(bson, slurp("-"));
    std::filesystem::current_path(here);

    // Errors name standard input.
    spit(path("after-nul.json"), std::string("{}\0", 3));
    const struct {
        std::string input;
        std::vector<std::string> args;
        std::string err;
    } errors[] = {
        {path("after-nul.json"),
         {"decode", "11301", "-", "--json"},
         "standard input: malformed JSON: only whitespace may follow the document, not 0x00 at "
         "byte 2"},
        {path("login.json"), {"decode", "11301", "-"}, "standard input: malformed BSON"},
        {m_dir, {"decode", "11301", "-"}, "cannot read standard input: it is a directory"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.err);
        Child child;
        child.stdinFile = e.input;
        const HostRun r = run(e.args, child);
        EXPECT_EQ(1, r.status) << r.err;
        EXPECT_EQ(0u, r.err.find("zelvane-host: error: " + e.err)) << r.err;
        EXPECT_EQ("", r.out);
    }
}

// The version is one line, the program's name and its version last, that of
// the library it was built with; a library of another version loaded is named
// in the parentheses, and dumped. What follows --version is not looked at, as
// after --help.
TEST_F(HostBinary, VersionIsOneLineNamingTheLibraryLoaded) {
    const HostRun r = run({"--version"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("zelvane-host (zelvane connect) " ZV_VERSION_STRING "\n", r.out);
    EXPECT_EQ("", r.err);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version", "extra"}, {"--version", "--help"}}) {
        SCOPED_TRACE(args.back());
        const HostRun extra = run(args);
        EXPECT_EQ(0, extra.status) << extra.err;
        EXPECT_EQ(r.out, extra.out);
        EXPECT_EQ("", extra.err);
    }
    const HostRun help = run({"--help", "extra"});
    EXPECT_EQ(0, help.status) << help.err;
    EXPECT_TRUE(contains(help.out, "zelvane-host --version")) << help.out;

    // A library that answers another version.
    Child other;
    other.preload = ZV_OTHER_VERSION_LIBRARY;
    const HostRun mismatch = run({"--version"}, other);
    EXPECT_EQ(0, mismatch.status) << mismatch.err;
    EXPECT_EQ("zelvane-host (zelvane connect " ZV_OTHER_VERSION ") " ZV_VERSION_STRING "\n",
              mismatch.out);
    const HostRun dumped = run({"--dump-json"}, other);
    EXPECT_EQ(0, dumped.status) << dumped.err;
    EXPECT_EQ(ZV_OTHER_VERSION, libbsonRead(dumped.out)["libraryVersion"].utf8());
}

// Output that cannot be written is an error with its cause, whatever the
// command and however far it got; but a pipe its reader closed (head) ends
// the host quietly by SIGPIPE, as it ends any filter, unless SIGPIPE was
// ignored when the host started.
TEST_F(HostBinary, UnwritableStandardOutputEndsEveryCommand) {
    spit(path("login.json"), kLoginJson);
    // Each command and the name its error gives the stream: standard output
    // itself, or the path that leads to it.
    const struct {
        std::vector<std::string> args;
        std::string stream;
    } commands[] = {
        {{}, "standard output"},
        {{"--help"}, "standard output"},
        {{"--version"}, "standard output"},
        {{"--dump-json"}, "standard output"},
        {{"--dump-json", "/dev/stdout"}, "/dev/stdout"},
        {{"decode", "11301", path("login.json"), "--json"}, "standard output"},
        {{"decode", "11301", path("login.json"), "--json", "--write", path("named.bson")},
         "standard output"},
    };
    const struct {
        const char* what;
        Stdout sink;
        bool pipeSignalIgnored;
        int status;
        int error;  // 0: nothing said
    } sinks[] = {{"full disk", Stdout::Full, false, 1, ENOSPC},
                 {"closed pipe", Stdout::ClosedPipe, false, 128 + SIGPIPE, 0},
                 {"closed pipe, SIGPIPE ignored", Stdout::ClosedPipe, true, 1, EPIPE}};
    for (const auto& sink : sinks) {
        Child child;
        child.sink = sink.sink;
        if (sink.pipeSignalIgnored) child.ignoredSignals = {SIGPIPE};
        for (const auto& c : commands) {
            std::string command;
            for (const std::string& a : c.args) command += " " + a;
            SCOPED_TRACE(sink.what + command);
            const HostRun r = run(c.args, child);
            EXPECT_EQ(sink.status, r.status) << r.err;
            EXPECT_EQ(sink.error == 0 ? std::string()
                                      : "zelvane-host: error: cannot write " + c.stream + ": " +
                                            std::string(std::strerror(sink.error)) + "\n",
                      r.err);
        }
        // Nothing goes to standard output here: nothing fails.
        const HostRun toFile = run({"--dump-json", path("vocabulary.json")}, child);
        EXPECT_EQ(0, toFile.status) << toFile.err;
        EXPECT_EQ("", toFile.err);
    }
}

}  // namespace
