// Key texts: genKey from arguments, toStream from a message's members, and the
// empty log form.

#include <sstream>

#include "test_support.h"

using namespace zelvane;
using zvtest::accountRecord;

namespace {

TEST(EmptyKey, WritesNothing) {
    EXPECT_EQ("", HGTLoginReq::genKey());
    EXPECT_EQ("", SgtOrderReq::genKey());
    HGTOrderReq order;  // has an account record, yet its key is empty
    order.m_accountInfo = accountRecord("8888", "F");
    std::ostringstream os;
    os << "x";
    EXPECT_EQ(&os, &order.toStream(os));
    EXPECT_EQ("x", os.str());
}

TEST(LogForm, EveryTypeWritesNothing) {
    for (int id : TypeManager::instance()->structIds()) {
        const boost::shared_ptr<IData> msg = zvtest::sampled(id);
        std::ostringstream os;
        os << "x";
        EXPECT_EQ(&os, &msg->toLogStream(os));
        EXPECT_EQ("x", os.str()) << id;
    }
}

TEST(AccountKey, IsTheRecordsOwnText) {
    EXPECT_EQ("", HGTQueryStockInfoReq::genKey(CAccountInfoPtr()));
    const CAccountInfoPtr record = accountRecord("8888", "100200");
    std::ostringstream own;
    record->toStream(own);
    EXPECT_EQ(own.str(), HGTQueryStockInfoReq::genKey(record));
    EXPECT_EQ(own.str(), SgtCombinedSettlementReq::genKey(record));

    SgtCombinedSettlementReq req;
    EXPECT_EQ("", zvtest::keyText(req));
    req.m_accountInfo = record;
    EXPECT_EQ(SgtCombinedSettlementReq::genKey(req.m_accountInfo), zvtest::keyText(req));
}

TEST(DeliveryKey, SevenPartsEachFollowedByTheSeparator) {
    EXPECT_EQ("1____2____a____b____c____d____e____",
              HGTQueryDeliveryResp::genKey(1, 2, "a", "b", "c", "d", "e", CAccountInfoPtr()));
    EXPECT_EQ("0____0________________________",
              SgtQueryDeliveryResp::genKey(0, 0, "", "", "", "", "", CAccountInfoPtr()));
    EXPECT_EQ("2147483647____2147483647________________________",
              zvtest::keyText(SgtQueryDeliveryResp()));

    HGTQueryDeliveryResp resp = zvtest::filledDelivery<HGTQueryDeliveryResp>(CAccountInfoPtr());
    EXPECT_EQ("20240102____-93000____F1____00700____B____E1____N1____", zvtest::keyText(resp));
    resp.m_accountInfo = accountRecord("8888", "F");
    EXPECT_EQ("20240102____-93000____F1____00700____B____E1____N1____8888:F",
              zvtest::keyText(resp));
    EXPECT_EQ(zvtest::keyText(resp),
              HGTQueryDeliveryResp::genKey(resp.bizDate, resp.bizTime, resp.fundAccount,
                                           resp.stkCode, resp.entrustBSName, resp.entrustNo,
                                           resp.bizNo, resp.m_accountInfo));

    // Fields outside the key do not change it.
    HGTQueryDeliveryResp other(resp);
    other.entrustBS = "S";
    other.clearDate = 20260101;
    EXPECT_EQ(zvtest::keyText(resp), zvtest::keyText(other));
    other.entrustBSName = "S";
    EXPECT_NE(zvtest::keyText(resp), zvtest::keyText(other));
}

TEST(FundFlowKey, AccountThenFivePartsEachPrecededByTheSeparator) {
    EXPECT_EQ("____7____s____x____y____z",
              HGTQueryFundFlowResp::genKey(CAccountInfoPtr(), 7, "s", "x", "y", "z"));
    EXPECT_EQ("____2147483647________________", zvtest::keyText(SgtQueryFundFlowResp()));
    EXPECT_EQ(30u, zvtest::keyText(SgtQueryFundFlowResp()).size());

    SgtQueryFundFlowResp resp =
        zvtest::filledFundFlow<SgtQueryFundFlowResp>(accountRecord("8888", "F"));
    EXPECT_EQ("8888:F____7____S____X____Y____Z", zvtest::keyText(resp));
    // Empty parts inside and at the end keep their separators.
    resp.exchangeType.clear();
    resp.positionStr.clear();
    EXPECT_EQ("8888:F____7____S________Y____", zvtest::keyText(resp));
    EXPECT_EQ(zvtest::keyText(resp),
              SgtQueryFundFlowResp::genKey(resp.m_accountInfo, resp.bizDate, resp.serialNo,
                                           resp.exchangeType, resp.stockCode, resp.positionStr));
    // The request's key is the record's text alone: the response's begins with it.
    EXPECT_EQ(0u, zvtest::keyText(resp).find(SgtQueryFundFlowReq::genKey(resp.m_accountInfo)));
}

TEST(KeyStreams, AppendToWhatTheStreamHoldsInItsFormat) {
    HGTQueryFundFlowResp resp;
    resp.bizDate = 255;
    std::ostringstream os;
    os << "x";
    resp.toStream(os);
    resp.toStream(os);
    EXPECT_EQ(
        "x____255________________"
        "____255________________",
        os.str());

    std::ostringstream hexStream;
    hexStream << std::hex;
    resp.toStream(hexStream);
    EXPECT_EQ("____ff________________", hexStream.str());
    EXPECT_EQ("____255________________",
              HGTQueryFundFlowResp::genKey(resp.m_accountInfo, 255, "", "", "", ""));
}

TEST(KeyStreams, ACopyGivesTheSameKey) {
    const boost::shared_ptr<IData> resp = zvtest::sampled(19013);
    const boost::shared_ptr<IData> copied = resp->copy();
    EXPECT_EQ(zvtest::keyText(*resp), zvtest::keyText(*copied));
    EXPECT_NE("", zvtest::keyText(*resp));
}

}  // namespace
