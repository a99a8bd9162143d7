// Bytes from outside: malformed documents are refused with bson::assertion
// before anything is read, and well-formed ones are read whatever their text.

#include "test_support.h"

using namespace zelvane;
using zvtest::withLength;

namespace {

// One refused input; `message` ties the refusal to the check meant to catch it, so a case that
// fails for some other reason does not pass unnoticed.
struct Malformed {
    const char* what;
    std::vector<char> bytes;
    const char* message;  // a piece of the error text
};

// Keeps the bytes exactly as listed, wrong length prefix included. The list is of unsigned char
// because a value such as 0xff would be a narrowing error in a list of signed char.
std::vector<char> raw(std::initializer_list<unsigned char> bytes) {
    return std::vector<char>(bytes.begin(), bytes.end());
}

// Builds from the inside out: depth 1 is the empty five-byte document, and each further level adds
// 8 bytes, so depth 2 is 13 bytes long.
std::vector<char> nested(int depth) {
    // {a: {a: ... {} ...}}
    std::vector<unsigned char> doc = {5, 0, 0, 0, 0};
    for (int i = 1; i < depth; ++i) {
        // Four bytes held for the length, then type 3 (embedded document) and the key "a".
        std::vector<unsigned char> outer = {0, 0, 0, 0, 3, 'a', 0};
        outer.insert(outer.end(), doc.begin(), doc.end());
        outer.push_back(0);
        // Taken only after the closing zero is in place, since a BSON length counts itself and the
        // terminator.
        const std::uint32_t n = static_cast<std::uint32_t>(outer.size());
        // Copied in the host's byte order, which has to be little-endian to match BSON.
        std::memcpy(outer.data(), &n, 4);
        doc.swap(outer);
    }
    return std::vector<char>(doc.begin(), doc.end());
}

TEST(Validation, MalformedDocumentsAreRefused) {
    // Each entry breaks one rule. In "document ends early", for example, the zero at offset 4
    // closes the document with 8 bytes still to come.
    std::vector<Malformed> cases = {
        {"truncated below five bytes", raw({4, 0, 0}), "truncated"},
        {"length prefix larger than the buffer", raw({9, 0, 0, 0, 0}), "does not match"},
        {"length prefix smaller than the buffer", raw({5, 0, 0, 0, 0, 0, 0}), "does not match"},
        {"negative length prefix", raw({0xff, 0xff, 0xff, 0xff, 0}), "does not match"},
        {"missing terminator", withLength({0, 0, 0, 0, 16, 'n', 0, 1, 0, 0, 0, 1}), "zero byte"},
        {"string length past the end",
         withLength({0, 0, 0, 0, 2, 's', 0, 50, 0, 0, 0, 'a', 0, 0}), "string"},
        {"zero string length", withLength({0, 0, 0, 0, 2, 's', 0, 0, 0, 0, 0, 0}), "string length"},
        {"negative string length",
         withLength({0, 0, 0, 0, 2, 's', 0, 0xfe, 0xff, 0xff, 0xff, 0}), "string length"},
        {"string without its terminator",
         withLength({0, 0, 0, 0, 2, 's', 0, 2, 0, 0, 0, 'a', 'b', 0}), "zero byte"},
        {"key without its NUL", withLength({0, 0, 0, 0, 16, 'k', 'e', 'y', 0}), "element name"},
        {"unknown element type", withLength({0, 0, 0, 0, 0x20, 'k', 0, 1, 0, 0, 0, 0}),
         "unknown element type"},
        {"decimal128 is not known to the driver",
         withLength({0, 0, 0, 0, 0x13, 'k', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0}),
         "unknown element type"},
        {"document ends early", withLength({0, 0, 0, 0, 0, 16, 'k', 0, 1, 0, 0, 0, 0}), "ends before"},
        {"int32 value cut off", withLength({0, 0, 0, 0, 16, 'k', 0, 1, 0, 0}), "runs past"},
        {"embedded account document malformed",
         withLength({0, 0, 0, 0, 3, 'm', '_', 'a', 'c', 'c', 'o', 'u', 'n', 't', 'I', 'n', 'f', 'o', 0,
                     9, 0, 0, 0, 2, 'b', 0, 0, 0, 0}),
         "document"},
        {"nesting too deep", nested(kMaxDocumentDepth + 1), "nested too deeply"},
    };
    // All zeros, so its length prefix is wrong too; the expected text requires the size limit to
    // be checked before the prefix.
    std::vector<char> oversized(kMaxDocumentSize + 1, 0);
    cases.push_back({"size over the limit", oversized, "exceeds the limit"});

    for (const Malformed& c : cases) {
        try {
            TypeManager::instance()->createFromBytes(11356, c.bytes.data(), c.bytes.size(),
                                                     DocumentForm::Named);
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const bson::assertion& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.message))
                << c.what << ": " << e.what();
        }
    }
    // A null buffer is refused as well.
    EXPECT_THROW(validateDocument(nullptr, 0), bson::assertion);
}

TEST(Validation, WellFormedOddDocumentsAreRead) {
    // Nesting up to the limit is fine, GBK text is not UTF-8 and is fine, a
    // boolean byte of 2 is true.
    const std::vector<char> deep = nested(kMaxDocumentDepth);
    EXPECT_NO_THROW(validateDocument(deep.data(), deep.size()));

    // The text's length of 3 counts its two bytes and the closing zero.
    const std::vector<char> doc = withLength({0, 0, 0, 0,
                                              8, 's', 'u', 'c', 'c', 'e', 's', 's', 0, 2,
                                              2, 'e', 'r', 'r', 'o', 'r', 0, 3, 0, 0, 0, 0xd5, 0xcb, 0,
                                              0});
    const boost::shared_ptr<IData> msg =
        TypeManager::instance()->createFromBytes(11302, doc.data(), doc.size(), DocumentForm::Named);
    // Fatal on an empty pointer, because the next lines dereference it.
    ASSERT_TRUE(msg);
    EXPECT_TRUE(static_cast<const HGTLoginResp&>(*msg).success);
    // The two bytes must come through unconverted.
    EXPECT_EQ("\xd5\xcb", static_cast<const HGTLoginResp&>(*msg).error);
}

}  // namespace
