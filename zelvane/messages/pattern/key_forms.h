#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// The key forms a message class declares: a static genKey that builds, from
// its arguments, the text that the class's toStream writes from its members.
// Defined with the class's other members (message_keys.h).

#include <string>

#include "zelvane/common/account_info.h"

#define ZV_KEY_DECL_EmptyKey static std::string genKey();
#define ZV_KEY_DECL_AccountKey static std::string genKey(::zelvane::CAccountInfoPtr account);
#define ZV_KEY_DECL_DeliveryKey                                                  \
    static std::string genKey(int bizDate, int bizTime, std::string fundAccount, \
                              std::string stkCode, std::string entrustBSName,    \
                              std::string entrustNo, std::string bizNo,          \
                              ::zelvane::CAccountInfoPtr account);
#define ZV_KEY_DECL_FundFlowKey                                                \
    static std::string genKey(::zelvane::CAccountInfoPtr account, int bizDate, \
                              std::string serialNo, std::string exchangeType,  \
                              std::string stockCode, std::string positionStr);

#endif
