#include "zelvane/codec/internal/field_parser.h"

#include <new>

namespace zelvane {

namespace {

// Frees a parser of any class: each is a vtable pointer, trivially destroyed.
void freeParser(IFieldParse* parser) { ::operator delete(static_cast<void*>(parser)); }

}  // namespace

boost::shared_ptr<IFieldParse> ownedParser(IFieldParse* parser) {
    return boost::shared_ptr<IFieldParse>(parser, &freeParser);
}

}  // namespace zelvane
