#pragma once

#include <memory>
#include <string>

// The XML library's types, kept opaque here.
struct _xmlNode;
struct _xmlDoc;
struct _xmlXPathObject;

namespace proto {

// A non-owning handle of an element inside a document; valid until the document is replaced
// (set_str, reset) or destroyed. nullptr is "no node".
using NodeHandle = _xmlNode*;

// A structured document read and written by path.
//
// Reading paths are XPath expressions; "the first node" is the first node, in document order, of
// the set an expression selects, and an expression that fails or selects no node selects nothing.
// Writing paths (set_value, set_int_value, add_sub_proto) are element paths such as
// "/Configs/Item[2]/Value": "/"-separated names, each optionally with a 1-based position among
// its same-named siblings; missing elements are created on the way, a position may add at most
// one further sibling, and a path whose first name differs from the root element is refused.
// Texts are UTF-8. Integers are written as plain decimal text and read like C's atoi (leading
// blanks, sign, digits up to the first other character; no digits gives 0).
// A document is not thread-safe, not even for reads; use each one on one thread at a time.
class IProto {
public:
    virtual ~IProto() = default;

    // Replaces the document by the parse of `text`. False (logged) on malformed text, which leaves
    // an empty document; the previous content is gone in either case.
    virtual bool set_str(const std::string& text) = 0;
    // For the first node at `xpath`: with no element children, its whole text content; with
    // exactly one element child, that child as an XML document (flag 1: without the declaration);
    // with more element children, or nothing selected, the empty text.
    virtual std::string get_sub_str(const std::string& xpath, int flag) const = 0;
    // The whole document as UTF-8 text without indentation; flag 1 leaves out the XML declaration
    // (an empty document then gives the empty text).
    virtual std::string get_str(int flag) const = 0;
    virtual int get_node_count(const std::string& xpath) const = 0;
    // The first node's own text (its text and CDATA children, not the text inside child
    // elements), or `defaultValue` when nothing is selected or that text is empty.
    virtual std::string get_value(const std::string& xpath, const std::string& defaultValue) const = 0;
    // The same for the node at the 0-based `index`; the empty text when there is none.
    virtual std::string get_value_at(const std::string& xpath, int index) const = 0;
    // atoi of get_value, or `defaultValue` when that text is empty.
    virtual int get_int_value(const std::string& xpath, int defaultValue) const = 0;
    // Appends a copy of `other`'s content (its root and the top-level nodes after it) under the
    // element at the writing path, creating the path. False for a refused path, an `other` that is
    // not a CXmlProto or has no root element.
    virtual bool add_sub_proto(const std::string& path, const IProto& other) = 0;
    virtual bool set_int_value(const std::string& path, int value) = 0;
    // Sets the text of the element at the writing path, creating the path; the element's former
    // content, child elements included, is replaced (an empty value leaves it empty). False when
    // the path is refused.
    virtual bool set_value(const std::string& path, const std::string& value) = 0;
    // The named attribute of the first node; `defaultValue` when nothing is selected or the
    // attribute is absent (a present, empty attribute gives the empty text).
    virtual std::string get_attr(const std::string& xpath, const std::string& name,
                                 const std::string& defaultValue) const = 0;
    virtual int get_int_attr(const std::string& xpath, const std::string& name, int defaultValue) const = 0;
    virtual bool set_int_attr(const std::string& xpath, const std::string& name, int value) = 0;
    // Adds or replaces the attribute on the first node; true also when nothing is selected.
    virtual bool set_attr(const std::string& xpath, const std::string& name, const std::string& value) = 0;
    virtual NodeHandle add_int_child(NodeHandle node, const std::string& name, int value) = 0;
    // On an empty document: a new root element `name` (the value unused). Otherwise a new last
    // child `name` of `node`, with `value` as its text when not empty; nullptr without a node.
    virtual NodeHandle add_child(NodeHandle node, const std::string& name, const std::string& value) = 0;
    virtual bool add_int_node(const std::string& xpath, const std::string& name, int value) = 0;
    // On an empty document: a new root element `name` (the path and value unused). Otherwise a new
    // last child of the first node at `xpath`, with `value` as its text when not empty; false
    // when nothing is selected.
    virtual bool add_node(const std::string& xpath, const std::string& name, const std::string& value) = 0;
    // The first node at `xpath` when it is an element, else nullptr.
    virtual NodeHandle get_node(const std::string& xpath) const = 0;
    // A new document: a copy of this one (through its text) when `flag` is non-zero, else empty.
    virtual std::unique_ptr<IProto> clone(int flag) const = 0;
    // Empties the document; true.
    virtual bool reset() = 0;
};

// IProto over libxml2. Always holds exactly one document, empty (version "1.0", no root) after
// construction, reset and a failed set_str.
class CXmlProto : public IProto {
public:
    CXmlProto();
    // A copy through text: set_str of other.get_str(0).
    explicit CXmlProto(const IProto& other);
    CXmlProto(const CXmlProto& other);
    CXmlProto& operator=(const CXmlProto&) = delete;
    ~CXmlProto() override;

    bool set_str(const std::string& text) override;
    std::string get_sub_str(const std::string& xpath, int flag) const override;
    std::string get_str(int flag) const override;
    int get_node_count(const std::string& xpath) const override;
    std::string get_value(const std::string& xpath, const std::string& defaultValue) const override;
    std::string get_value_at(const std::string& xpath, int index) const override;
    int get_int_value(const std::string& xpath, int defaultValue) const override;
    bool add_sub_proto(const std::string& path, const IProto& other) override;
    bool set_int_value(const std::string& path, int value) override;
    bool set_value(const std::string& path, const std::string& value) override;
    std::string get_attr(const std::string& xpath, const std::string& name,
                         const std::string& defaultValue) const override;
    int get_int_attr(const std::string& xpath, const std::string& name, int defaultValue) const override;
    bool set_int_attr(const std::string& xpath, const std::string& name, int value) override;
    bool set_attr(const std::string& xpath, const std::string& name, const std::string& value) override;
    NodeHandle add_int_child(NodeHandle node, const std::string& name, int value) override;
    NodeHandle add_child(NodeHandle node, const std::string& name, const std::string& value) override;
    bool add_int_node(const std::string& xpath, const std::string& name, int value) override;
    bool add_node(const std::string& xpath, const std::string& name, const std::string& value) override;
    NodeHandle get_node(const std::string& xpath) const override;
    std::unique_ptr<IProto> clone(int flag) const override;
    bool reset() override;

private:
    // Drops the remembered node set; every operation that changes the document calls it first.
    void forgetNodeSet();

    _xmlDoc* doc_;
    // The node set of the last get_value_at, kept while the document is unchanged, so that a
    // loop over the indexes of one expression evaluates it once.
    mutable std::string lastIndexedPath_;
    mutable _xmlXPathObject* lastIndexedSet_ = nullptr;
};

}  // namespace proto
