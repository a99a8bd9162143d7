// zelvane-host: the demo host of the message library. It registers both
// links, sets up their Lua entry points and then shows the vocabulary, dumps
// it as JSON or decodes a user's document (see usage()).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <iostream>
#include <limits>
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

// Larger input is refused before it is read: no document can be this big.
const std::size_t kMaxInputFile = 4 * kMaxDocumentSize;

// The text only describes what other code does, so a change there has to be repeated here: the
// options live in parseDecode and parseDumpJson, the exit statuses in run and main, and the
// replacement of files in writeFile.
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
    "      positions. --write writes the message to OUT (- for standard output,\n"
    "      after the printed message; ./- for a file of that name) as BSON in the\n"
    "      named form (the default) or the compact form, its texts in GBK as the\n"
    "      message holds them: a strict BSON reader, which takes UTF-8 only,\n"
    "      refuses a text that is not ASCII, such as one read with --json.\n"
    "      Options may come anywhere; after -- none is taken (for a FILE that\n"
    "      starts with -).\n"
    "  zelvane-host --version\n"
    "      Prints zelvane-host's name and version, that of the library it was built\n"
    "      with, in one line; a library of another version, when one is loaded, is\n"
    "      named with its version inside the parentheses.\n"
    "  zelvane-host --help\n"
    "\n"
    "A value may also follow its option after '=': --write=OUT, --form=compact,\n"
    "--dump-json=FILE. Arguments after --help or --version are not looked at.\n"
    "\n"
    "A file that is written (OUT, or FILE of --dump-json) is replaced only once its\n"
    "new content is complete, then its directory is synced: on an error, or on\n"
    "SIGINT, SIGTERM or SIGHUP, it stays as it was and nothing is left beside it.\n"
    "The new file keeps the old one's mode, and its owner and group where the user\n"
    "may set them: root keeps both; another user keeps the group if in it, and the\n"
    "file becomes theirs. Hard links are not kept: the old file's other names keep\n"
    "the old content. A file the user may not write is refused, as a write in\n"
    "place would be; root may write any file, a read-only one too, but not one on\n"
    "a read-only file system or an immutable one. A device, a FIFO or a\n"
    "descriptor such as /dev/stdout is written in place.\n"
    "\n"
    "Exit status: 0 on success, 1 on a failed round trip, a bad file, struct id or\n"
    "document, or output that cannot be written, 2 on a usage error. Standard\n"
    "output closed by its reader (as by head) ends zelvane-host quietly by SIGPIPE,\n"
    "unless SIGPIPE was ignored when it started.\n";

// What a usage error prints after saying what is wrong.
const char kUsageHint[] = "Try 'zelvane-host --help' for more information.\n";

// The name that stands for standard input (FILE of decode) or output (OUT,
// FILE of --dump-json).
const char kStandardStream[] = "-";

// Thrown only while the command line is being examined, before the library is set up. It derives
// from std::runtime_error, so main has to catch it ahead of std::exception to give it status 2 and
// the hint.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What parseDecode has checked and decode then acts on.
struct DecodeRequest {
    int structId = 0;
    std::string file;
    bool json = false;
    // Empty when there is no --write; parseDecode refuses an empty file name so that the two
    // cannot be confused.
    std::string out;
    // Used only when out is not empty.
    DocumentForm form = DocumentForm::Named;
};

// FILE, or OUT, as messages name it.
std::string displayName(const std::string& file, const char* stream = "standard input") {
    return file == kStandardStream ? stream : file;
}

// Reads to the end of the input in chunks instead of relying on a size from fstat, which a pipe or
// a terminal does not give. Every failure becomes a std::runtime_error that names the input.
std::string readFile(const std::string& file) {
    const std::string path = displayName(file);
    const bool standardInput = file == kStandardStream;
    const int fd = standardInput ? STDIN_FILENO : open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(systemError("cannot open", path));
    // Set up once the descriptor is known to be valid, so the return and each throw below close
    // it. Standard input is left open because it was not opened here.
    struct Closer {
        int fd;
        ~Closer() {
            if (fd != STDIN_FILENO) close(fd);
        }
    } closer{fd};
    struct stat info;
    if (fstat(fd, &info) != 0) throw std::runtime_error(systemError("cannot read", path));
    // Opening a directory read-only succeeds and only the read fails, so it is caught here with a
    // plainer message.
    if (S_ISDIR(info.st_mode))
        throw std::runtime_error("cannot read " + path + ": it is a directory");
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal arrived before any byte was read; nothing is lost by asking again.
            if (errno == EINTR) continue;
            throw std::runtime_error(systemError("cannot read", path));
        }
        // Zero is the end of the input and the only normal way out of the loop; an empty file
        // gives an empty string.
        if (n == 0) return data;
        data.append(buffer, static_cast<std::size_t>(n));
        // Checked after each chunk, so an endless input stops here with at most one buffer held
        // beyond the limit. Exactly kMaxInputFile bytes still pass.
        if (data.size() > kMaxInputFile) {
            throw std::runtime_error(path + ": file larger than " + std::to_string(kMaxInputFile) +
                                     " bytes");
        }
    }
}

// Standard output through write(2), so that a failure is seen with its cause
// (a full disk) and reported rather than lost in a buffer.
void writeOut(const std::string& text) {
    // Nothing is buffered between calls, so pieces of output appear in the order of the calls and
    // none waits to be flushed at exit.
    host::writeStream(STDOUT_FILENO, "standard output", text.data(), text.size());
}

// Registration and the Lua entry points, as a host does once at start-up.
void setUpLibrary() {
    regist_HGTCommon();
    regist_SgtCommon();
    // The state lives only as long as this function: the entry points are set up to show that they
    // work, and lua_close runs on return and on each throw below.
    std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), lua_close);
    if (!state) throw std::runtime_error("cannot create a Lua state");
    lua_State* L = state.get();
    luaL_openlibs(L);
    // Taken after luaL_openlibs, so that only what the two init calls leave behind counts as a
    // change.
    const int top = lua_gettop(L);
    if (!init_HGTCommon(L)) throw std::runtime_error("init_HGTCommon failed");
    if (!init_SgtCommon(L)) throw std::runtime_error("init_SgtCommon failed");
    if (lua_gettop(L) != top)
        throw std::runtime_error("the Lua entry points left the stack changed");
}

// A negative struct id is an argument, not an option.
bool isNumber(const std::string& a) {
    // The sign is skipped only when something follows it. "-5" is a number; "-" alone keeps its
    // sign in the search and is not, which leaves it free to mean standard input; "--5", "+5" and
    // the empty string are not numbers either.
    const std::size_t digits = a.size() > 1 && a[0] == '-' ? 1 : 0;
    return a.size() > digits && a.find_first_not_of("0123456789", digits) == std::string::npos;
}

// A long option, its value split off where one follows it after '='
// (--write=OUT), as GNU tools take it.
struct Option {
    std::string name;
    // Tells "--write=", with an empty value, from "--write", whose value is the next argument.
    bool valueGiven = false;
    std::string value;
};
Option splitOption(const std::string& a) {
    // Only an argument that starts with "--" is split, so a file named a=b stays whole. The first
    // '=' decides: "--write=a=b" gives the name "--write" and the value "a=b".
    const std::size_t equals = a.compare(0, 2, "--") == 0 ? a.find('=') : std::string::npos;
    if (equals == std::string::npos) return Option{a, false, std::string()};
    return Option{a.substr(0, equals), true, a.substr(equals + 1)};
}

// Goes once through the arguments after "decode", sorting options from positional ones. Rules that
// involve more than one argument wait until after the loop, since options may come in any order.
DecodeRequest parseDecode(const std::vector<std::string>& args) {
    DecodeRequest request;
    std::vector<std::string> positional;
    bool options = true;
    bool formGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option option = splitOption(a);
        const std::string& name = option.name;
        const bool valueGiven = option.valueGiven;
        // Comes before the option tests: after "--" everything is positional, and "-5" would
        // otherwise be refused below as an unknown option.
        if (!options || isNumber(a)) {
            positional.push_back(a);
        } else if (a == "--") {
            // Only the first "--" is dropped; a later one is positional, so a file of that name
            // can be given.
            options = false;
        } else if (name == "--json") {
            if (valueGiven) throw UsageError("--json takes no value");
            request.json = true;
        } else if (name == "--write" || name == "--form") {
            if (!valueGiven && i + 1 >= args.size()) throw UsageError(a + " needs a value");
            // The next argument is taken as the value whatever it looks like, even when it starts
            // with '-'. Advancing i here keeps the loop from seeing it again as an argument of its
            // own.
            const std::string v = valueGiven ? option.value : args[++i];
            if (name == "--write") {
                if (v.empty()) throw UsageError("--write needs a file name, not an empty one");
                request.out = v;
                continue;
            }
            // Kept apart from request.form because an explicit "named" equals the default, and the
            // check after the loop must still notice it.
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
    // from_chars takes an optional minus and digits, with no leading space or plus, and reports
    // where it stopped. For "12x" it succeeds but stops at the 'x', so success alone does not
    // prove that the whole argument was a number.
    const std::from_chars_result r =
        std::from_chars(id.data(), id.data() + id.size(), request.structId);
    // "99999999999" is all digits but too large, and gets this message. "99999999999x" also
    // overflows, but stops before the end, so it falls through to the message below.
    if (r.ec == std::errc::result_out_of_range && r.ptr == id.data() + id.size()) {
        throw UsageError("the struct id " + id + " is out of range (" +
                         std::to_string(std::numeric_limits<int>::min()) + " to " +
                         std::to_string(std::numeric_limits<int>::max()) + ")");
    }
    if (id.empty() || r.ec != std::errc() || r.ptr != id.data() + id.size()) {
        throw UsageError("the struct id must be a number, not '" + id + "'");
    }
    request.file = positional[1];
    return request;
}

// Serves only to add a hint to an error and must not choose the format: a BSON document of 123
// bytes starts with its length, whose first byte is 0x7B, also '{'.
bool looksLikeJson(const std::string& data) {
    const std::size_t first = data.find_first_not_of(" \t\r\n");
    return first != std::string::npos && data[first] == '{';
}

// The struct id is looked up before the file is read, so a wrong one is reported without waiting
// for standard input. OUT is touched only after the message has been decoded and printed in full.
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
    // Collected in memory first, so an exception while printing leaves no partial message on
    // standard output.
    std::ostringstream printed;
    host::printMessage(printed, *msg);
    writeOut(printed.str());
    if (!request.out.empty()) {
        const bool named = request.form == DocumentForm::Named;
        // Must outlive the write below, which reads straight from the document's own buffer.
        const bson::BSONObj doc =
            named ? samples::namedDocument(*msg) : samples::compactDocument(*msg);
        const std::size_t size = static_cast<std::size_t>(doc.objsize());
        if (request.out == kStandardStream) {
            writeOut(std::string(doc.objdata(), size));
        } else {
            host::writeFile(request.out, doc.objdata(), size);
        }
        // Reached only when the write did not throw, so this line confirms a finished write.
        writeOut("written " + displayName(request.out, "standard output") + ": " +
                 (named ? "named" : "compact") + " form, " + std::to_string(size) + " bytes\n");
    }
    return 0;
}

// The file --dump-json writes to, or empty for standard output.
std::string parseDumpJson(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    const Option option = splitOption(args[0]);
    // A value after '=' counts as a file like any other, so "--dump-json=a b" names two and is
    // refused.
    if (option.valueGiven) files.push_back(option.value);
    std::size_t first = 1;
    if (args.size() > 1 && args[1] == "--") ++first;
    files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(first), args.end());
    if (files.size() > 1) throw UsageError("--dump-json takes at most one file");
    // No file and "-" both come back as an empty string. An empty name given by the user, as in
    // "--dump-json=", is therefore refused on the next line instead of passing for standard
    // output.
    if (files.empty() || files[0] == kStandardStream) return std::string();
    if (files[0].empty()) throw UsageError("--dump-json needs a file name, not an empty one");
    return files[0];
}

// One line, the program's name and version last: the version of the headers
// it was built with. A library of another version, when one is loaded, is
// named as the package's version, before the closing parenthesis.
std::string versionText() {
    const std::string library = libraryVersion();
    // With headers of version A and a library of version A the line reads "zelvane-host (zelvane
    // connect) A"; with a library of version B it reads "zelvane-host (zelvane connect B) A".
    const std::string package =
        library == ZV_VERSION_STRING ? "zelvane connect" : "zelvane connect " + library;
    return "zelvane-host (" + package + ") " ZV_VERSION_STRING "\n";
}

// The whole text is built before any output, so a failure while building it leaves an existing
// file untouched.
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

// Help and version are answered before the library is set up, so they work even when registration
// would fail.
int run(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        writeOut(kUsage);
        return 0;
    }
    // What follows --help or --version is not looked at.
    if (!args.empty() && args[0] == "--version") {
        writeOut(versionText());
        return 0;
    }
    // Check the command line before doing any work.
    DecodeRequest request;
    std::string dumpFile;
    const bool isDecode = !args.empty() && args[0] == "decode";
    if (isDecode) {
        request = parseDecode(args);
    } else if (!args.empty() && splitOption(args[0]).name == "--dump-json") {
        dumpFile = parseDumpJson(args);
    } else if (!args.empty()) {
        throw UsageError("unknown command " + args[0]);
    }
    setUpLibrary();
    if (isDecode) return decode(request);
    // Any other first argument has been refused above, so what remains here is --dump-json. The
    // arguments decide, not dumpFile, which is empty for standard output too.
    if (!args.empty()) return dumpJson(dumpFile);
    std::ostringstream report;
    const bool passed = host::writeRoundTripReport(report);
    // The report is written on failure as well; only the exit status differs.
    writeOut(report.str());
    return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe (but a standard stream's: see writeStream), or a file past
    // the size limit, is a write error to report (and, for a file, to clean
    // up after), not a silent death.
    host::ignorePipeSignal();
    // With the signal ignored, the write fails with EFBIG and takes the ordinary error path.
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
