// The built zelvane-host, run as a user runs it: the default run, the JSON
// dump of the vocabulary, the decoding of a user's document and the errors.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/gbk_text.h"
#include "host/json_reader.h"
#include "host/samples.h"
#include "host/vocabulary.h"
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

class HostBinary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ZV_HOST_TEST_DIR "/run-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }

    // Where the host's standard output goes.
    enum class Stdout { File, Full, ClosedPipe };

    HostRun run(const std::vector<std::string>& args, Stdout sink = Stdout::File) const {
        const std::string outPath = path("stdout"), errPath = path("stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = {-1, -1};
        if (sink == Stdout::ClosedPipe) {
            // Nobody will read: the first write fails with EPIPE.
            if (pipe2(pipeEnds, O_CLOEXEC) != 0) return HostRun{-1, "", "cannot make a pipe"};
            close(pipeEnds[0]);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1,
                                             sink == Stdout::Full ? "/dev/full" : outPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // The host gets SIGPIPE's default action, whatever this process does
        // with it, as from a shell.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        std::vector<std::string> argvText{ZV_HOST_BINARY};
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argvText) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        pid_t pid;
        const int spawned =
            posix_spawn(&pid, ZV_HOST_BINARY, &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (pipeEnds[1] >= 0) close(pipeEnds[1]);
        if (spawned != 0) return HostRun{-1, "", "cannot run " ZV_HOST_BINARY};
        int wstatus = 0;
        while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
        const int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        return HostRun{status, sink == Stdout::File ? slurp(outPath) : "", slurp(errPath)};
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
    ASSERT_EQ(90u, ids.size());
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
    EXPECT_EQ("89 message types and 1 account record: all round trips passed",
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

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.push_back("");
    return cells;
}

// The dump's defaults and key forms against the vocabulary table, which
// writes each default as JSON text of its own.
TEST_F(HostBinary, JsonDumpCarriesTheTableDefaultsAndKeyForms) {
    const HostRun r = run({"--dump-json"});
    ASSERT_EQ(0, r.status) << r.err;
    const bson::BSONObj dump = host::readJsonDocument(r.out);
    std::map<int, bson::BSONObj> typeById;
    std::map<int, bson::BSONObj> fieldById;
    std::size_t dumpedMessageFields = 0;
    for (const bson::BSONElement& t : dump["types"].Array()) {
        const bson::BSONObj type = t.Obj();
        typeById[type["structId"].numberInt()] = type;
        for (const bson::BSONElement& f : type["fields"].Array()) {
            fieldById[f.Obj()["fieldId"].numberInt()] = f.Obj();
            if (!type["keyForm"].isNull()) ++dumpedMessageFields;
        }
    }
    // The account record is no message: it has no key form.
    ASSERT_TRUE(typeById.count(504));
    EXPECT_EQ(mongo::jstNULL, typeById[504]["keyForm"].type());

    std::ifstream table(ZV_TEST_DATA "/vocabulary.tsv");
    ASSERT_TRUE(table) << ZV_TEST_DATA "/vocabulary.tsv";
    std::map<std::string, std::size_t> column;
    std::size_t rows = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> cells = splitTabs(line);
        if (column.empty()) {
            for (std::size_t i = 0; i < cells.size(); ++i) column[cells[i]] = i;
            ASSERT_TRUE(column.count("default") && column.count("keyForm")) << line;
            continue;
        }
        ++rows;
        ASSERT_EQ(column.size(), cells.size()) << line;
        const int structId = std::stoi(cells[column["structId"]]);
        const int fieldId = std::stoi(cells[column["fieldId"]]);
        SCOPED_TRACE(line);
        ASSERT_TRUE(typeById.count(structId) && fieldById.count(fieldId));
        EXPECT_EQ(cells[column["keyForm"]], text(typeById[structId], "keyForm"));
        const std::string& cell = cells[column["default"]];
        const bson::BSONElement dumped = fieldById[fieldId]["default"];
        if (cells[column["typeName"]] == "double") {
            // The table's shortest text may have no point ("0"): it is the
            // member's type that makes it a double.
            double expected = 0;
            const std::from_chars_result parsed =
                std::from_chars(cell.data(), cell.data() + cell.size(), expected);
            ASSERT_TRUE(parsed.ec == std::errc() && parsed.ptr == cell.data() + cell.size());
            EXPECT_EQ(mongo::NumberDouble, dumped.type());
            EXPECT_EQ(expected, dumped.Double());
            continue;
        }
        // Same BSON type and value: a 64-bit default is no 32-bit one.
        const bson::BSONObj expected = host::readJsonDocument("{\"default\": " + cell + "}");
        bson::BSONObjBuilder actual;
        actual.appendAs(dumped, "default");
        EXPECT_TRUE(expected.binaryEqual(actual.obj())) << dumped.toString();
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
    spit(path("empty.bson"), "");
    const bson::BSONObj doc = samples::namedDocument(*samples::sampleMessage(11301));
    spit(path("truncated.bson"),
         std::string(doc.objdata(), static_cast<std::size_t>(doc.objsize() - 3)));
    std::filesystem::create_directory(path("dir"));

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
        {{"decode", "11301", path("login.json"), "--json", "--write", path("no/such/dir.bson")},
         1,
         "cannot create"},
        {{"--dump-json", path("no/such/dir.json")}, 1, "cannot create"},
        {{"--dump-json", "/dev/full"}, 1, "cannot write /dev/full"},
        {{"decode", "11301"}, 2, "decode takes a struct id and a file"},
        {{"decode", "113o1", path("login.json")}, 2, "struct id must be a number"},
        {{"decode", "11301", path("login.json"), "--form", "wide"},
         2,
         "--form is named or compact"},
        {{"decode", "11301", path("login.json"), "--write"}, 2, "--write needs a value"},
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
            EXPECT_TRUE(contains(r.err, "Usage:")) << r.err;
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

// Output that cannot be written is an error with its cause, whatever the
// command and however far it got.
TEST_F(HostBinary, UnwritableStandardOutputFailsEveryCommand) {
    spit(path("login.json"), kLoginJson);
    const std::vector<std::vector<std::string> > commands = {
        {},
        {"--help"},
        {"--dump-json"},
        {"decode", "11301", path("login.json"), "--json"},
        {"decode", "11301", path("login.json"), "--json", "--write", path("named.bson")},
    };
    const struct {
        const char* what;
        Stdout sink;
        int error;
    } sinks[] = {{"full disk", Stdout::Full, ENOSPC}, {"closed pipe", Stdout::ClosedPipe, EPIPE}};
    for (const auto& sink : sinks) {
        for (const std::vector<std::string>& args : commands) {
            std::string command;
            for (const std::string& a : args) command += " " + a;
            SCOPED_TRACE(sink.what + command);
            const HostRun r = run(args, sink.sink);
            EXPECT_EQ(1, r.status) << r.err;
            EXPECT_EQ("zelvane-host: error: cannot write standard output: " +
                          std::string(std::strerror(sink.error)) + "\n",
                      r.err);
        }
        // Nothing goes to standard output here: nothing fails.
        const HostRun toFile = run({"--dump-json", path("vocabulary.json")}, sink.sink);
        EXPECT_EQ(0, toFile.status) << toFile.err;
        EXPECT_EQ("", toFile.err);
    }
}

}  // namespace
