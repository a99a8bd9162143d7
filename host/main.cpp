// zelvane-host: the demo host of the message library. It registers both
// links, sets up their Lua entry points and then shows the vocabulary, dumps
// it as JSON or decodes a user's document (see usage()).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <lua5.1/lua.hpp>

#include "host/file_writer.h"
#include "host/json_reader.h"
#include "host/message_printer.h"
#include "host/samples.h"
#include "host/vocabulary.h"
#include "zelvane/connect.h"

namespace {

using namespace zelvane;
using host::systemError;
using host::writeAll;

// Larger input is refused before it is read: no document can be this big.
const std::size_t kMaxInputFile = 4 * kMaxDocumentSize;

const char kUsage[] =
    "Usage:\n"
    "  zelvane-host\n"
    "      Lists every registered type (struct id, class, field count, key form) and\n"
    "      round-trips a sample of each through the named and the compact form.\n"
    "  zelvane-host --dump-json [--] [FILE]\n"
    "      Writes the library's version and every registered type with all its\n"
    "      field descriptors as JSON to FILE, or to standard output (no FILE, or -).\n"
    "  zelvane-host decode STRUCT_ID FILE [--json] [--write OUT [--form named|compact]]\n"
    "      Reads FILE (- for standard input, ./- for a file of that name) as a\n"
    "      message of STRUCT_ID and prints it field by field (passwords masked).\n"
    "      FILE holds one BSON document, or JSON text with --json (texts in UTF-8;\n"
    "      the message holds them in GBK). Keys may be field names or compact\n"
    "      positions. --write writes the message to OUT as BSON in the named form\n"
    "      (the default) or the compact form. Options may come anywhere; after --\n"
    "      none is taken (for a FILE that starts with -).\n"
    "  zelvane-host --version\n"
    "      Prints the version of the zelvane connect library in use.\n"
    "  zelvane-host --help\n"
    "\n"
    "A file that is written (OUT, or FILE of --dump-json) is replaced only once its\n"
    "new content is complete: on an error it stays as it was. A device, a FIFO or\n"
    "a descriptor such as /dev/stdout is written in place.\n"
    "\n"
    "Exit status: 0 on success, 1 on a failed round trip, a bad file, struct id or\n"
    "document, or output that cannot be written, 2 on a usage error.\n";

// What a usage error prints after saying what is wrong.
const char kUsageHint[] = "Try 'zelvane-host --help' for more information.\n";

// The name that stands for standard input (decode) or output (--dump-json).
const char kStandardStream[] = "-";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct DecodeRequest {
    int structId = 0;
    std::string file;
    bool json = false;
    std::string out;
    DocumentForm form = DocumentForm::Named;
};

// FILE as messages name it.
std::string displayName(const std::string& file) {
    return file == kStandardStream ? "standard input" : file;
}

std::string readFile(const std::string& file) {
    const std::string path = displayName(file);
    const bool standardInput = file == kStandardStream;
    const int fd = standardInput ? STDIN_FILENO : open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(systemError("cannot open", path));
    struct Closer {
        int fd;
        ~Closer() {
            if (fd != STDIN_FILENO) close(fd);
        }
    } closer{fd};
    struct stat info;
    if (fstat(fd, &info) != 0) throw std::runtime_error(systemError("cannot read", path));
    if (S_ISDIR(info.st_mode))
        throw std::runtime_error("cannot read " + path + ": it is a directory");
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(systemError("cannot read", path));
        }
        if (n == 0) return data;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > kMaxInputFile) {
            throw std::runtime_error(path + ": file larger than " + std::to_string(kMaxInputFile) +
                                     " bytes");
        }
    }
}

// Standard output through write(2), so that a failure is seen with its cause
// (a full disk, a closed pipe) and reported rather than lost in a buffer.
void writeOut(const std::string& text) {
    if (!writeAll(STDOUT_FILENO, text.data(), text.size())) {
        throw std::runtime_error(std::string("cannot write standard output: ") +
                                 std::strerror(errno));
    }
}

// Registration and the Lua entry points, as a host does once at start-up.
void setUpLibrary() {
    regist_HGTCommon();
    regist_SgtCommon();
    std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), lua_close);
    if (!state) throw std::runtime_error("cannot create a Lua state");
    lua_State* L = state.get();
    luaL_openlibs(L);
    const int top = lua_gettop(L);
    if (!init_HGTCommon(L)) throw std::runtime_error("init_HGTCommon failed");
    if (!init_SgtCommon(L)) throw std::runtime_error("init_SgtCommon failed");
    if (lua_gettop(L) != top)
        throw std::runtime_error("the Lua entry points left the stack changed");
}

// A negative struct id is an argument, not an option.
bool isNumber(const std::string& a) {
    const std::size_t digits = a.size() > 1 && a[0] == '-' ? 1 : 0;
    return a.size() > digits && a.find_first_not_of("0123456789", digits) == std::string::npos;
}

DecodeRequest parseDecode(const std::vector<std::string>& args) {
    DecodeRequest request;
    std::vector<std::string> positional;
    bool options = true;
    bool formGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!options || isNumber(a)) {
            positional.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "--json") {
            request.json = true;
        } else if (a == "--write" || a == "--form") {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--write") {
                if (v.empty()) throw UsageError("--write needs a file name, not an empty one");
                request.out = v;
                continue;
            }
            formGiven = true;
            if (v == "named") {
                request.form = DocumentForm::Named;
            } else if (v == "compact") {
                request.form = DocumentForm::Compact;
            } else {
                throw UsageError("--form is named or compact, not '" + v + "'");
            }
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) throw UsageError("decode takes a struct id and a file");
    if (formGiven && request.out.empty()) {
        throw UsageError("--form names the form --write writes OUT in: give --write OUT too");
    }
    const std::string& id = positional[0];
    const std::from_chars_result r =
        std::from_chars(id.data(), id.data() + id.size(), request.structId);
    if (id.empty() || r.ec != std::errc() || r.ptr != id.data() + id.size()) {
        throw UsageError("the struct id must be a number, not '" + id + "'");
    }
    request.file = positional[1];
    return request;
}

bool looksLikeJson(const std::string& data) {
    const std::size_t first = data.find_first_not_of(" \t\r\n");
    return first != std::string::npos && data[first] == '{';
}

int decode(const DecodeRequest& request) {
    TypeManager* types = TypeManager::instance();
    if (types->findType(request.structId) == nullptr) {
        throw std::runtime_error("unknown struct id " + std::to_string(request.structId) +
                                 " (zelvane-host with no arguments lists the registered ones)");
    }
    const std::string data = readFile(request.file);
    boost::shared_ptr<IData> msg;
    if (request.json) {
        bson::BSONObj doc;
        try {
            doc = host::readJsonDocument(data);
        } catch (const host::JsonError& e) {
            throw std::runtime_error(displayName(request.file) + ": malformed JSON: " + e.what());
        }
        msg = types->createFromBson(request.structId, doc, DocumentForm::Named);
    } else {
        // Both kinds of key are understood whichever form is named here.
        try {
            msg = types->createFromBytes(request.structId, data.data(), data.size(),
                                         DocumentForm::Named);
        } catch (const bson::assertion& e) {
            throw std::runtime_error(displayName(request.file) + ": malformed BSON: " + e.what() +
                                     (looksLikeJson(data) ? " (is it JSON? add --json)" : ""));
        }
    }
    std::ostringstream printed;
    host::printMessage(printed, *msg);
    writeOut(printed.str());
    if (!request.out.empty()) {
        const bool named = request.form == DocumentForm::Named;
        const bson::BSONObj doc =
            named ? samples::namedDocument(*msg) : samples::compactDocument(*msg);
        host::writeFile(request.out, doc.objdata(), static_cast<std::size_t>(doc.objsize()));
        writeOut("written " + request.out + ": " + (named ? "named" : "compact") + " form, " +
                 std::to_string(doc.objsize()) + " bytes\n");
    }
    return 0;
}

// The file --dump-json writes to, or empty for standard output.
std::string parseDumpJson(const std::vector<std::string>& args) {
    std::size_t first = 1;
    if (args.size() > 1 && args[1] == "--") ++first;
    if (args.size() > first + 1) throw UsageError("--dump-json takes at most one file");
    if (args.size() == first || args[first] == kStandardStream) return std::string();
    if (args[first].empty()) throw UsageError("--dump-json needs a file name, not an empty one");
    return args[first];
}

// The library's version, and the headers' when the library loaded differs.
std::string versionText() {
    const std::string library = libraryVersion();
    std::string text = "zelvane connect library " + library;
    if (library != ZV_VERSION_STRING) {
        text += " (zelvane-host was built against the headers of " ZV_VERSION_STRING ")";
    }
    return text + "\n";
}

int dumpJson(const std::string& file) {
    std::ostringstream text;
    host::writeVocabularyJson(text);
    const std::string json = text.str();
    if (file.empty()) {
        writeOut(json);
    } else {
        host::writeFile(file, json.data(), json.size());
    }
    return 0;
}

int run(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        writeOut(kUsage);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        if (args.size() > 1) throw UsageError("--version takes no arguments");
        writeOut(versionText());
        return 0;
    }
    // Check the command line before doing any work.
    DecodeRequest request;
    std::string dumpFile;
    const bool isDecode = !args.empty() && args[0] == "decode";
    if (isDecode) {
        request = parseDecode(args);
    } else if (!args.empty() && args[0] == "--dump-json") {
        dumpFile = parseDumpJson(args);
    } else if (!args.empty()) {
        throw UsageError("unknown command " + args[0]);
    }
    setUpLibrary();
    if (isDecode) return decode(request);
    if (!args.empty()) return dumpJson(dumpFile);
    std::ostringstream report;
    const bool passed = host::writeRoundTripReport(report);
    writeOut(report.str());
    return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe, or a file past the size limit, is a write error to
    // report (and, for a file, to clean up after), not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << "zelvane-host: " << e.what() << '\n' << kUsageHint;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "zelvane-host: error: " << e.what() << '\n';
        return 1;
    }
}
