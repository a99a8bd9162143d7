#include "zelvane/messages/pattern/internal/message_keys.h"

#include <sstream>

namespace zelvane {

std::ostringstream& emptyStreamForm(std::ostringstream& os) { return os; }

std::ostringstream& writeAccountKey(std::ostringstream& os, const CAccountInfoPtr& account) {
    if (account) account->toStream(os);
    return os;
}

std::string accountKey(const CAccountInfoPtr& account) {
    std::ostringstream os;
    writeAccountKey(os, account);
    return os.str();
}

std::ostringstream& writeDeliveryKey(std::ostringstream& os, int bizDate, int bizTime,
                                     const std::string& fundAccount, const std::string& stkCode,
                                     const std::string& entrustBSName, const std::string& entrustNo,
                                     const std::string& bizNo, const CAccountInfoPtr& account) {
    os << bizDate << KEY_SEPARATOR << bizTime << KEY_SEPARATOR << fundAccount << KEY_SEPARATOR
       << stkCode << KEY_SEPARATOR << entrustBSName << KEY_SEPARATOR << entrustNo << KEY_SEPARATOR
       << bizNo << KEY_SEPARATOR;
    return writeAccountKey(os, account);
}

std::string deliveryKey(int bizDate, int bizTime, const std::string& fundAccount,
                        const std::string& stkCode, const std::string& entrustBSName,
                        const std::string& entrustNo, const std::string& bizNo,
                        const CAccountInfoPtr& account) {
    std::ostringstream os;
    writeDeliveryKey(os, bizDate, bizTime, fundAccount, stkCode, entrustBSName, entrustNo, bizNo,
                     account);
    return os.str();
}

std::ostringstream& writeFundFlowKey(std::ostringstream& os, const CAccountInfoPtr& account,
                                     int bizDate, const std::string& serialNo,
                                     const std::string& exchangeType, const std::string& stockCode,
                                     const std::string& positionStr) {
    writeAccountKey(os, account);
    os << KEY_SEPARATOR << bizDate << KEY_SEPARATOR << serialNo << KEY_SEPARATOR << exchangeType
       << KEY_SEPARATOR << stockCode << KEY_SEPARATOR << positionStr;
    return os;
}

std::string fundFlowKey(const CAccountInfoPtr& account, int bizDate, const std::string& serialNo,
                        const std::string& exchangeType, const std::string& stockCode,
                        const std::string& positionStr) {
    std::ostringstream os;
    writeFundFlowKey(os, account, bizDate, serialNo, exchangeType, stockCode, positionStr);
    return os.str();
}

}  // namespace zelvane
