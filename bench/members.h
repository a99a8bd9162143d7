#pragma once
// The members of the benchmarked messages, listed once: position, kind, name.
// The plain structs, and every baseline codec that walks the members in
// order (direct writes, libbson, the fixed binary layout), are spelled out
// from these lists, so each expands to the straight-line code a hand writer
// types member by member.

#include <cfloat>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>

#include <boost/shared_ptr.hpp>

namespace zvbench {

struct Account;
typedef boost::shared_ptr<Account> AccountPtr;

// Member kinds; the value a member starts with is its default.
typedef bool Flag;
typedef int Int;
typedef double Real;
typedef std::string Text;
typedef AccountPtr Record;

template <class T>
struct Initial {
    static T get() { return T(); }
};
template <>
struct Initial<int> {
    static int get() { return INT_MAX; }
};
template <>
struct Initial<double> {
    static double get() { return DBL_MAX; }
};

// The compact form leaves out a member at its default.
inline bool atDefault(bool v) { return !v; }
inline bool atDefault(int v) { return v == INT_MAX; }
inline bool atDefault(double v) { return v == DBL_MAX; }
inline bool atDefault(const std::string& v) { return v.empty(); }
inline bool atDefault(const AccountPtr& v) { return !v; }

// Hands a member to w.element() under its key in the form: every member
// under its name, or those away from their default under their position.
template <bool Compact, class W, std::size_t N, std::size_t P, class T>
void elementInForm(W& w, const char (&name)[N], const char (&position)[P], const T& v) {
    if (!Compact) {
        w.element(name, v);
    } else if (!atDefault(v)) {
        w.element(position, v);
    }
}

// A member's key in each form.
struct Key {
    const char* name;
    const char* position;
};

// Zero-based position of a compact key, or -1 for anything else.
inline int compactPosition(const char* key) {
    if (key[0] == '0') return key[1] == '\0' ? 0 : -1;
    int n = 0;
    for (const char* p = key; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || n > 1000) return -1;
        n = n * 10 + (*p - '0');
    }
    return key[0] == '\0' ? -1 : n;
}

// The position of the member under `key` in either form, or -1: the lookup
// of a reader whose guess of the next key failed.
template <class T>
int memberAt(const T& m, const char* key, bool compact) {
    int count = 0;
    const Key* keys = keysOf(&m, count);
    if (compact) {
        const int at = compactPosition(key);
        return at < count ? at : -1;
    }
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(key, keys[i].name) == 0) return i;
    }
    return -1;
}

#define ZVB_ACCOUNT_MEMBERS(X) \
    X(0, Text, branchNo)       \
    X(1, Text, fundAccount)    \
    X(2, Text, accountType)    \
    X(3, Text, clientId)

// HGTLoginReq, 4 fields.
#define ZVB_LOGIN_MEMBERS(X) \
    X(0, Text, accountType)  \
    X(1, Text, branchNo)     \
    X(2, Text, userName)     \
    X(3, Text, password)

// HGTQueryBusinessResp, 37 fields.
#define ZVB_BUSINESS_MEMBERS(X) \
    X(0, Flag, success)         \
    X(1, Text, error)           \
    X(2, Text, positionStr)     \
    X(3, Int, bizDate)          \
    X(4, Int, bizTime)          \
    X(5, Text, secuid)          \
    X(6, Text, exchangeType)    \
    X(7, Text, stockAccount)    \
    X(8, Text, stkCode)         \
    X(9, Text, stkName)         \
    X(10, Text, entrustBS)      \
    X(11, Text, entrustBSName)  \
    X(12, Text, bizNo)          \
    X(13, Real, bizPrice)       \
    X(14, Int, bizAmount)       \
    X(15, Real, bizBalance)     \
    X(16, Text, bizStatus)      \
    X(17, Int, entrustAmount)   \
    X(18, Text, entrustNo)      \
    X(19, Real, entrustPrice)   \
    X(20, Real, postBalance)    \
    X(21, Int, postAmount)      \
    X(22, Real, fee_jsxf)       \
    X(23, Real, fee_sxf)        \
    X(24, Real, fee_yhs)        \
    X(25, Real, fee_ghf)        \
    X(26, Real, fee_qsf)        \
    X(27, Real, fee_jygf)       \
    X(28, Real, fee_jsf)        \
    X(29, Real, fee_zgf)        \
    X(30, Real, fee_qtf)        \
    X(31, Real, feefront)       \
    X(32, Real, fundEffect)     \
    X(33, Real, fundbal)        \
    X(34, Real, settRate)       \
    X(35, Text, cancelFlag)     \
    X(36, Text, remark)

// HGTQueryDeliveryResp, 43 fields, the last an account record.
#define ZVB_DELIVERY_MEMBERS(X) \
    X(0, Flag, success)         \
    X(1, Text, error)           \
    X(2, Text, positionStr)     \
    X(3, Int, clearDate)        \
    X(4, Int, bizDate)          \
    X(5, Int, entrustDate)      \
    X(6, Int, entrustTime)      \
    X(7, Int, bizTime)          \
    X(8, Int, bizFlag)          \
    X(9, Text, bizName)         \
    X(10, Text, fundAccount)    \
    X(11, Text, moneyType)      \
    X(12, Text, exchangeType)   \
    X(13, Text, secuid)         \
    X(14, Text, custName)       \
    X(15, Text, orderId)        \
    X(16, Text, stkCode)        \
    X(17, Text, stkName)        \
    X(18, Text, entrustBS)      \
    X(19, Text, entrustBSName)  \
    X(20, Text, entrustNo)      \
    X(21, Int, entrustAmount)   \
    X(22, Real, entrustPrice)   \
    X(23, Text, bizNo)          \
    X(24, Int, bizTimes)        \
    X(25, Int, bizAmount)       \
    X(26, Real, bizPrice)       \
    X(27, Real, bizBalance)     \
    X(28, Text, bizStatus)      \
    X(29, Text, stockAccount)   \
    X(30, Real, postBalance)    \
    X(31, Int, postAmount)      \
    X(32, Real, fundEffect)     \
    X(33, Real, fee_yhs)        \
    X(34, Real, fee_jsxf)       \
    X(35, Real, fee_sxf)        \
    X(36, Real, fee_qsf)        \
    X(37, Real, fee_jygf)       \
    X(38, Real, feefront)       \
    X(39, Real, fee_jsf)        \
    X(40, Real, fee_zgf)        \
    X(41, Real, settRate)       \
    X(42, Record, m_accountInfo)

#define ZVB_DECLARE(pos, kind, name) kind name = Initial<kind>::get();
#define ZVB_VISIT(pos, kind, name) v(#name, #pos, m.name);
#define ZVB_KEY(pos, kind, name) {#name, #pos},
#define ZVB_CASE(pos, kind, name) \
    case pos: r(e, m.name); break;

// The struct, a visit of its members in order with their keys as string
// literals (the length is part of the type), its key table, and a jump from a
// position to its member, handed to a reader r(element, member).
#define ZVB_DESCRIBE(Type, MEMBERS)                             \
    struct Type {                                               \
        MEMBERS(ZVB_DECLARE)                                    \
    };                                                          \
    template <class V>                                          \
    void visitMembers(const Type& m, V& v) {                    \
        MEMBERS(ZVB_VISIT)                                      \
    }                                                           \
    template <class V>                                          \
    void visitMembers(Type& m, V& v) {                          \
        MEMBERS(ZVB_VISIT)                                      \
    }                                                           \
    inline const Key* keysOf(const Type*, int& count) {         \
        static const Key keys[] = {MEMBERS(ZVB_KEY)};           \
        count = static_cast<int>(sizeof keys / sizeof keys[0]); \
        return keys;                                            \
    }                                                           \
    template <class E, class R>                                 \
    void readAt(Type& m, int position, const E& e, R& r) {      \
        switch (position) {                                     \
            MEMBERS(ZVB_CASE)                                   \
            default: break;                                     \
        }                                                       \
    }

ZVB_DESCRIBE(Account, ZVB_ACCOUNT_MEMBERS)
ZVB_DESCRIBE(LoginReq, ZVB_LOGIN_MEMBERS)
ZVB_DESCRIBE(BusinessResp, ZVB_BUSINESS_MEMBERS)
ZVB_DESCRIBE(DeliveryResp, ZVB_DELIVERY_MEMBERS)

// The exact size of a struct's elements in a form, for the encoders that size
// the document before they write it.
template <bool Compact>
struct Sizer {
    std::size_t bytes = 0;

    static std::size_t value(bool) { return 1; }
    static std::size_t value(int) { return 4; }
    static std::size_t value(double) { return 8; }
    static std::size_t value(const std::string& v) { return 4 + v.size() + 1; }
    // The account record is written in the form of the document around it;
    // the named form writes "no record" as an empty document.
    static std::size_t value(const AccountPtr& v) {
        Sizer s;
        if (v) visitMembers(*v, s);
        return 4 + s.bytes + 1;
    }

    template <std::size_t N, std::size_t P, class T>
    void operator()(const char (&)[N], const char (&)[P], const T& v) {
        if (Compact && atDefault(v)) return;
        bytes += 1 + (Compact ? P : N) + value(v);
    }
};

}  // namespace zvbench
