#pragma once
// boost::shared_ptr<M>: a message embedded in a message, as the account
// record is in many. An embedded document holding M's fields in the form of
// the document around it; no message is the empty document in the named form
// and is left out in the compact one. Embedded messages are shared, compared
// by identity, and read as new messages that replace the member only once
// complete.
//
// M's fields are those of its dictionary rows (FieldsOf<M>, whole_message.h).
// The whole-message writers write an embedded message in place when it is
// exactly an M, whose descriptor is then M's own. One of a class derived from
// M (a host's, with fields of its own) writes itself through its descriptor,
// in the field loop of the message around it.

#include <cstddef>
#include <typeinfo>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "zelvane/codec/internal/element_writer.h"
#include "zelvane/codec/internal/forms.h"
#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/codec/internal/whole_message.h"
#include "zelvane/common/account_info.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/bson_validate.h"
#include "zelvane/framework/ext_data_type.h"
#include "zelvane/framework/internal/raw_documents.h"

namespace zelvane {

// The type code and type-name text of a member holding an M. The framework
// has one such kind: the account record.
template <class M>
struct EmbeddedKind;
template <>
struct EmbeddedKind<CAccountInfo> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_ACCOUNTINFO;
    static constexpr char typeName[] = "zelvane::CAccountInfoPtr";
};

// The length before and the terminator after the elements from start + 4 to
// end: an embedded document framed, whoever wrote its elements. Returns the
// byte after it.
inline char* closeDocument(char* start, char* end) {
    *end = '\0';
    mongo::DataView(start).writeLE(static_cast<int>(end + 1 - start));
    return end + 1;
}

template <class M>
struct MemberCodec<boost::shared_ptr<M>> {
    typedef boost::shared_ptr<M> Ptr;

    static constexpr EXT_DATA_TYPE code = EmbeddedKind<M>::code;
    static constexpr const char* typeName = EmbeddedKind<M>::typeName;
    static constexpr int nestedStructId = FieldsOf<M>::structId;
    static constexpr char elementType = mongo::Object;

    // Exactly an M: a type-information comparison, where asking for the
    // descriptor would be a call.
    static bool inPlace(const Ptr& v) { return !v || &typeid(*v) == &typeid(M); }

    template <class Form>
    static std::size_t valueBytes(const Ptr& v) {
        return 5 + (v ? Fields::template bytes<Form>(*v) : 0);
    }
    template <class Form>
    static char* put(char* p, const Ptr& v) {
        return closeDocument(p, v ? Fields::template write<Form>(p + 4, *v) : p + 4);
    }
    template <class Form>
    static void append(bson::BSONObjBuilder& builder, mongo::StringData key, const Ptr& v) {
        if (inPlace(v)) {
            appendElement<MemberCodec, Form>(builder, key, v);
        } else {
            appendItself<Form>(builder, key, *v);
        }
    }

    // Bytes not yet checked: the frame here, the fields in order by M's own
    // reader, which checks each as it reads it; whatever it leaves is checked
    // element by element as the validator checks it (its elements lie one
    // level below the message's) and read by M's descriptor.
    template <class Form>
    static const char* readOwn(const char* v, const char* end, Ptr& target) {
        if (end - v < 5) return nullptr;
        const int size = mongo::ConstDataView(v).readLE<int>();
        // The document ends before the terminator of the document around it.
        if (size < 5 || size > end - v) return nullptr;
        const char* last = v + size - 1;
        if (*last != '\0') return nullptr;
        if (Form::emptyDocumentIsNone && size == 5) {
            target.reset();
            return last + 1;
        }
        Ptr read = boost::make_shared<M>();
        const char* p = Fields::template fill<Form>(*read, v + 4, last);
        if (p < last) {
            try {
                for (const char* q = p; q < last;) q = checkElement(v, q, last, 2);
            } catch (const bson::assertion&) {
                return nullptr;
            }
            bson::BSONObjIterator rest(p - 4, last + 1);
            Form::readFields(*read, rest);
        }
        target.swap(read);
        return last + 1;
    }
    // From a document already checked: its key says the form it was written
    // in.
    __attribute__((noinline)) static void fromElement(const bson::BSONElement& e, Ptr& target) {
        if (e.type() != mongo::Object) return;
        if (isCompactKey(e.fieldName())) {
            readChecked<CompactForm>(e.value(), target);
        } else {
            readChecked<NamedForm>(e.value(), target);
        }
    }

    static bool equal(const Ptr& a, const Ptr& b) { return a == b; }
    // The only default of an embedded message is none.
    template <class Row>
    static bool atDefault(const Ptr& v) {
        static_assert(Row::defaultValue == nullptr, "an embedded message's default is none");
        return !v;
    }

private:
    typedef typename FieldsOf<M>::Whole Fields;

    template <class Form>
    static void readChecked(const char* v, Ptr& target) {
        const int size = mongo::ConstDataView(v).readLE<int>();
        if (Form::emptyDocumentIsNone && size == 5) {
            target.reset();
            return;
        }
        Ptr read = boost::make_shared<M>();
        bson::BSONObjIterator elements(v, v + size);
        Form::readFields(*read, elements);
        target.swap(read);
    }

    // A message of a class derived from M, through its own descriptor: its
    // fields go through the builder of the document around it, so that each
    // is measured against that document.
    template <class Form>
    __attribute__((noinline)) static void appendItself(bson::BSONObjBuilder& builder,
                                                       mongo::StringData key, const M& v) {
        writeOrRestore(builder, [&](bson::BSONObjBuilder& into) {
            // Type byte, key and its NUL, length and terminator.
            ensureRoom(into, key, key.size() + 7);
            mongo::BufBuilder& buffer = into.bb();
            buffer.appendNum(static_cast<char>(mongo::Object));
            buffer.appendStr(key);
            const int start = buffer.len();
            buffer.skip(4);
            Form::appendFields(v, into);
            // The fields were counted without the terminator.
            ensureRoom(into, key, 1);
            char* terminator = buffer.grow(1);
            closeDocument(buffer.buf() + start, terminator);
        });
    }
};

}  // namespace zelvane
