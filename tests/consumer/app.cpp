// Registers both links, then creates, fills, writes and reads one message by
// struct id, as a host does.

#include <iostream>

#include <zelvane/connect.h>

int main() {
    zelvane::regist_HGTCommon();
    zelvane::regist_SgtCommon();
    zelvane::HGTLoginReq req;
    req.userName = "consumer";
    bson::BSONObjBuilder b;
    req.appendElements(b);
    const bson::BSONObj doc = b.obj();
    const boost::shared_ptr<zelvane::IData> back =
        zelvane::TypeManager::instance()->createFromBson(11301, doc, zelvane::DocumentForm::Named);
    const bool ok = back && *static_cast<zelvane::HGTLoginReq*>(back.get()) == req &&
                    zelvane::TypeManager::instance()->structIds().size() >= 89;
    std::cout << (ok ? "consumer ok" : "consumer FAILED") << std::endl;
    return ok ? 0 : 1;
}
