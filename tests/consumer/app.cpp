// Registers both links, then creates, fills, writes and reads one message by
// struct id, as a host does. Checks that the headers it was compiled with,
// the library it loaded and the package it was built against (when the build
// passes ZV_PACKAGE_VERSION) are of one version, and prints the language
// standard it was compiled at.

#include <cstring>
#include <iostream>

#include <zelvane/connect.h>

int main() {
    bool ok = true;
    if (std::strcmp(zelvane::libraryVersion(), ZV_VERSION_STRING) != 0) {
        std::cout << "headers of " ZV_VERSION_STRING ", library of " << zelvane::libraryVersion()
                  << std::endl;
        ok = false;
    }
#ifdef ZV_PACKAGE_VERSION
    if (std::strcmp(ZV_PACKAGE_VERSION, ZV_VERSION_STRING) != 0) {
        std::cout << "headers of " ZV_VERSION_STRING ", package of " ZV_PACKAGE_VERSION
                  << std::endl;
        ok = false;
    }
#endif

    zelvane::regist_HGTCommon();
    zelvane::regist_SgtCommon();
    zelvane::HGTLoginReq req;
    req.userName = "consumer";
    bson::BSONObjBuilder b;
    req.appendElements(b);
    const bson::BSONObj doc = b.obj();
    const boost::shared_ptr<zelvane::IData> back =
        zelvane::TypeManager::instance()->createFromBson(11301, doc, zelvane::DocumentForm::Named);
    ok = ok && back && *static_cast<zelvane::HGTLoginReq*>(back.get()) == req &&
         zelvane::TypeManager::instance()->structIds().size() >= 89;
    std::cout << "__cplusplus " << __cplusplus << std::endl;
    std::cout << (ok ? "consumer ok" : "consumer FAILED") << std::endl;
    return ok ? 0 : 1;
}
