#include "CommonMethod/Proto.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "keel/Log.h"

namespace proto {

// One step of a parsed writing path. `path` is the XPath of this step as written (a position of
// 1 dropped from its own step), `stem` the parent's written path plus "/" and the bare name, and
// `index` the 1-based position among same-named siblings.
struct XmlPathSegment {
    std::string name;
    std::string path;
    std::string stem;
    int index = 1;
};

namespace {

const xmlChar* X(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Takes over a libxml2 string: its text, freed.
std::string TakeString(xmlChar* text)
{
    if (text == nullptr) {
        return std::string();
    }
    std::string result(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return result;
}

void SilentGenericError(void*, const char*, ...) {}
void SilentStructuredError(void*, xmlErrorPtr) {}

// libxml2 prints its errors to stderr unless told otherwise; errors are read from the parser
// context instead and logged by us. The handlers are per thread in libxml2, so the defaults for
// new threads are set once and the calling thread's own handlers on its first document.
void PrepareLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlThrDefSetGenericErrorFunc(nullptr, SilentGenericError);
        xmlThrDefSetStructuredErrorFunc(nullptr, SilentStructuredError);
    });
    thread_local bool threadSilenced = false;
    if (!threadSilenced) {
        xmlSetGenericErrorFunc(nullptr, SilentGenericError);
        xmlSetStructuredErrorFunc(nullptr, SilentStructuredError);
        threadSilenced = true;
    }
}

xmlDocPtr NewEmptyDocument()
{
    return xmlNewDoc(X("1.0"));
}

// atoi without its undefined overflow: the value is held to the int range.
int AtoiText(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Element content is read with entity references resolved, so "&" must be written as "&amp;"
// for the stored text to equal the given one.
std::string EscapeAmpersands(const std::string& value)
{
    std::string result;
    result.reserve(value.size());
    for (const char c : value) {
        if (c == '&') {
            result += "&amp;";
        } else {
            result += c;
        }
    }
    return result;
}

// Evaluates `xpath` on `doc`: the result when it is a node set with at least one node, else
// nullptr (an evaluation error, a number or string, an empty set). The caller frees the result.
xmlXPathObjectPtr EvalNodeSet(xmlDocPtr doc, const std::string& xpath)
{
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    if (context == nullptr) {
        return nullptr;
    }
    context->error = SilentStructuredError;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(xpath), context);
    xmlXPathFreeContext(context);
    if (result != nullptr && (result->type != XPATH_NODESET || xmlXPathNodeSetIsEmpty(result->nodesetval))) {
        xmlXPathFreeObject(result);
        result = nullptr;
    }
    return result;
}

int NodeCount(const xmlXPathObject* set)
{
    return set == nullptr ? 0 : set->nodesetval->nodeNr;
}

// The node at `index` (document order), or nullptr when out of range.
xmlNodePtr NodeAt(const xmlXPathObject* set, int index)
{
    return index >= 0 && index < NodeCount(set) ? set->nodesetval->nodeTab[index] : nullptr;
}

// The node set that an expression selects, for the scope of one operation.
class NodeSet {
public:
    NodeSet(xmlDocPtr doc, const std::string& xpath) : result_(EvalNodeSet(doc, xpath)) {}
    ~NodeSet()
    {
        if (result_ != nullptr) {
            xmlXPathFreeObject(result_);
        }
    }
    NodeSet(const NodeSet&) = delete;
    NodeSet& operator=(const NodeSet&) = delete;

    int count() const { return NodeCount(result_); }
    xmlNodePtr at(int index) const { return NodeAt(result_, index); }

private:
    xmlXPathObjectPtr result_;
};

bool IsElement(const xmlNode* node)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE;
}

// A node's own text: its text and CDATA children joined, entity references resolved.
std::string OwnText(xmlDocPtr doc, xmlNodePtr node)
{
    if (node == nullptr || (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE)) {
        return std::string();
    }
    return TakeString(xmlNodeListGetString(doc, node->children, 1));
}

// Removes a leading XML declaration with its line break.
std::string StripDeclaration(const std::string& text)
{
    const size_t declaration = text.find("<?xml version=");
    size_t end = text.find("?>\n");
    size_t endLength = 3;
    if (end == std::string::npos) {
        end = text.find("?>");
        endLength = 2;
    }
    if (declaration == std::string::npos || end == std::string::npos) {
        return text;
    }
    return text.substr(end + endLength);
}

std::string Serialise(xmlDocPtr doc, int flag)
{
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &memory, &size, "UTF-8", 0);
    if (memory == nullptr) {
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(memory), static_cast<size_t>(size));
    xmlFree(memory);
    return flag == 1 ? StripDeclaration(text) : text;
}

// Splits a writing path into its segments; false when the path is refused.
bool ParsePath(const std::string& path, std::vector<XmlPathSegment>& segments)
{
    segments.clear();
    if (path.empty()) {
        return false;
    }
    std::string written;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        if (slash > start) {
            XmlPathSegment segment;
            segment.name = path.substr(start, slash - start);
            segment.stem = written;
            written += "/" + segment.name;
            segment.path = written;
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    if (segments.empty()) {
        return false;
    }
    for (XmlPathSegment& segment : segments) {
        const std::string piece = segment.name;
        const size_t open = piece.find('[');
        const size_t close = piece.find(']');
        if (open == std::string::npos && close == std::string::npos) {
            segment.stem = segment.path;
            continue;
        }
        if (open == std::string::npos || close == std::string::npos || open == 0 || close <= open + 1) {
            return false;
        }
        segment.name = piece.substr(0, open);
        segment.stem += "/" + segment.name;
        segment.index = AtoiText(piece.substr(open + 1, close - open - 1));
        if (segment.index <= 0) {
            return false;
        }
        if (segment.index == 1) {
            segment.path = segment.stem;
        }
    }
    return segments.front().index == 1;
}

// The first segment that has to be created (segments.size() when all exist), or -1 when the path
// is refused: another root name, or a position beyond the next free sibling.
int FirstMissingLevel(xmlDocPtr doc, const std::vector<XmlPathSegment>& segments)
{
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root != nullptr && segments.front().name != reinterpret_cast<const char*>(root->name)) {
        return -1;
    }
    for (int i = static_cast<int>(segments.size()) - 1; i >= 0; --i) {
        const XmlPathSegment& segment = segments[static_cast<size_t>(i)];
        const int existing = NodeSet(doc, segment.stem).count();
        if (existing > 0) {
            if (segment.index > existing + 1) {
                return -1;
            }
            return segment.index == existing + 1 ? i : i + 1;
        }
        if (segment.index != 1) {
            return -1;
        }
    }
    return 0;
}

// Creates segments `first` onwards (a new root for segment 0, else each as the last child of the
// one before) and returns the element the path names, or nullptr when its parent is not found.
xmlNodePtr CreatePath(xmlDocPtr doc, const std::vector<XmlPathSegment>& segments, int first)
{
    const int count = static_cast<int>(segments.size());
    xmlNodePtr current = nullptr;
    for (int j = first; j <= count; ++j) {
        if (j == 0) {
            current = xmlNewDocNode(doc, nullptr, X(segments.front().name), nullptr);
            xmlNodePtr former = xmlDocSetRootElement(doc, current);
            if (former != nullptr) {
                xmlFreeNode(former);
            }
            continue;
        }
        if (current == nullptr) {
            const NodeSet parents(doc, segments[static_cast<size_t>(j - 1)].path);
            current = parents.at(0);
            if (!IsElement(current)) {
                return nullptr;
            }
        }
        if (j < count) {
            current = xmlAddChild(current, xmlNewDocNode(doc, nullptr, X(segments[static_cast<size_t>(j)].name), nullptr));
        }
    }
    return current;
}

// Parses the writing path and creates what is missing of it. False when the path is refused;
// otherwise `target` is the element the path names (nullptr when its parent was not found).
bool MakePath(xmlDocPtr doc, const std::string& path, xmlNodePtr& target)
{
    target = nullptr;
    std::vector<XmlPathSegment> segments;
    if (!ParsePath(path, segments)) {
        return false;
    }
    const int first = FirstMissingLevel(doc, segments);
    if (first < 0) {
        return false;
    }
    target = CreatePath(doc, segments, first);
    return true;
}

}  // namespace

CXmlProto::CXmlProto()
{
    PrepareLibrary();
    doc_ = NewEmptyDocument();
}

CXmlProto::CXmlProto(const IProto& other) : CXmlProto()
{
    set_str(other.get_str(0));
}

CXmlProto::CXmlProto(const CXmlProto& other) : CXmlProto(static_cast<const IProto&>(other)) {}

CXmlProto::~CXmlProto()
{
    forgetNodeSet();
    xmlFreeDoc(doc_);
}

void CXmlProto::forgetNodeSet()
{
    if (lastIndexedSet_ != nullptr) {
        xmlXPathFreeObject(lastIndexedSet_);
        lastIndexedSet_ = nullptr;
    }
    lastIndexedPath_.clear();
}

bool CXmlProto::set_str(const std::string& text)
{
    PrepareLibrary();
    forgetNodeSet();
    xmlFreeDoc(doc_);
    doc_ = nullptr;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context != nullptr && text.size() <= static_cast<size_t>(INT_MAX)) {
        doc_ = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                 XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc_ == nullptr) {
            const xmlError* error = xmlCtxtGetLastError(context);
            if (error != nullptr && error->code != XML_ERR_OK && error->message != nullptr) {
                std::string message = error->message;
                while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
                    message.pop_back();
                }
                LOG_ERROR("read xml faild, error %s.", message.c_str());
            }
        }
    }
    if (context != nullptr) {
        xmlFreeParserCtxt(context);
    }
    if (doc_ == nullptr) {
        doc_ = NewEmptyDocument();
        return false;
    }
    return true;
}

std::string CXmlProto::get_sub_str(const std::string& xpath, int flag) const
{
    const NodeSet nodes(doc_, xpath);
    xmlNodePtr node = nodes.at(0);
    if (node == nullptr) {
        return std::string();
    }
    xmlNodePtr onlyChild = nullptr;
    int elementChildren = 0;
    if (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE) {
        for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
            if (IsElement(child)) {
                onlyChild = child;
                ++elementChildren;
            }
        }
    }
    if (elementChildren == 0) {
        return TakeString(xmlNodeGetContent(node));
    }
    if (elementChildren > 1) {
        return std::string();
    }
    // The one child element, whole, as a document of its own.
    xmlDocPtr sub = NewEmptyDocument();
    xmlDocSetRootElement(sub, xmlDocCopyNode(onlyChild, sub, 1));
    std::string text = Serialise(sub, flag);
    xmlFreeDoc(sub);
    return text;
}

std::string CXmlProto::get_str(int flag) const
{
    return Serialise(doc_, flag);
}

int CXmlProto::get_node_count(const std::string& xpath) const
{
    return NodeSet(doc_, xpath).count();
}

std::string CXmlProto::get_value(const std::string& xpath, const std::string& defaultValue) const
{
    const NodeSet nodes(doc_, xpath);
    std::string text = OwnText(doc_, nodes.at(0));
    return text.empty() ? defaultValue : text;
}

std::string CXmlProto::get_value_at(const std::string& xpath, int index) const
{
    if (lastIndexedSet_ == nullptr || lastIndexedPath_ != xpath) {
        if (lastIndexedSet_ != nullptr) {
            xmlXPathFreeObject(lastIndexedSet_);
        }
        lastIndexedSet_ = EvalNodeSet(doc_, xpath);
        lastIndexedPath_ = xpath;
    }
    return OwnText(doc_, NodeAt(lastIndexedSet_, index));
}

int CXmlProto::get_int_value(const std::string& xpath, int defaultValue) const
{
    const std::string text = get_value(xpath, std::string());
    return text.empty() ? defaultValue : AtoiText(text);
}

bool CXmlProto::add_sub_proto(const std::string& path, const IProto& other)
{
    forgetNodeSet();
    if (path.empty() || dynamic_cast<const CXmlProto*>(&other) == nullptr) {
        return false;
    }
    const CXmlProto copy(other);
    xmlNodePtr copyRoot = xmlDocGetRootElement(copy.doc_);
    if (copyRoot == nullptr) {
        return false;
    }
    xmlNodePtr target = nullptr;
    if (!MakePath(doc_, path, target)) {
        return false;
    }
    if (target != nullptr) {
        for (xmlNodePtr node = copyRoot; node != nullptr; node = node->next) {
            xmlAddChild(target, xmlDocCopyNode(node, doc_, 1));
        }
    }
    return true;
}

bool CXmlProto::set_int_value(const std::string& path, int value)
{
    return set_value(path, std::to_string(value));
}

bool CXmlProto::set_value(const std::string& path, const std::string& value)
{
    forgetNodeSet();
    const std::string escaped = EscapeAmpersands(value);
    xmlNodePtr target = nullptr;
    if (!MakePath(doc_, path, target)) {
        return false;
    }
    if (target != nullptr) {
        xmlNodeSetContent(target, escaped.empty() ? nullptr : X(escaped));
    }
    return true;
}

std::string CXmlProto::get_attr(const std::string& xpath, const std::string& name,
                                const std::string& defaultValue) const
{
    const NodeSet nodes(doc_, xpath);
    xmlNodePtr node = nodes.at(0);
    if (!IsElement(node) || xmlHasProp(node, X(name)) == nullptr) {
        return defaultValue;
    }
    return TakeString(xmlGetProp(node, X(name)));
}

int CXmlProto::get_int_attr(const std::string& xpath, const std::string& name, int defaultValue) const
{
    const std::string text = get_attr(xpath, name, std::string());
    return text.empty() ? defaultValue : AtoiText(text);
}

bool CXmlProto::set_int_attr(const std::string& xpath, const std::string& name, int value)
{
    return set_attr(xpath, name, std::to_string(value));
}

bool CXmlProto::set_attr(const std::string& xpath, const std::string& name, const std::string& value)
{
    forgetNodeSet();
    const NodeSet nodes(doc_, xpath);
    xmlNodePtr node = nodes.at(0);
    if (IsElement(node)) {
        xmlSetProp(node, X(name), X(value));
    }
    return true;
}

NodeHandle CXmlProto::add_int_child(NodeHandle node, const std::string& name, int value)
{
    return add_child(node, name, std::to_string(value));
}

NodeHandle CXmlProto::add_child(NodeHandle node, const std::string& name, const std::string& value)
{
    forgetNodeSet();
    const std::string escaped = EscapeAmpersands(value);
    if (xmlDocGetRootElement(doc_) == nullptr) {
        xmlNodePtr root = xmlNewDocNode(doc_, nullptr, X(name), nullptr);
        xmlDocSetRootElement(doc_, root);
        return root;
    }
    if (!IsElement(node) || node->doc != doc_) {
        return nullptr;
    }
    return xmlAddChild(node, xmlNewDocNode(doc_, nullptr, X(name), escaped.empty() ? nullptr : X(escaped)));
}

bool CXmlProto::add_int_node(const std::string& xpath, const std::string& name, int value)
{
    return add_node(xpath, name, std::to_string(value));
}

bool CXmlProto::add_node(const std::string& xpath, const std::string& name, const std::string& value)
{
    forgetNodeSet();
    const std::string escaped = EscapeAmpersands(value);
    if (xmlDocGetRootElement(doc_) == nullptr) {
        xmlDocSetRootElement(doc_, xmlNewDocNode(doc_, nullptr, X(name), nullptr));
        return true;
    }
    const NodeSet nodes(doc_, xpath);
    xmlNodePtr parent = nodes.at(0);
    if (!IsElement(parent)) {
        return false;
    }
    xmlAddChild(parent, xmlNewDocNode(doc_, nullptr, X(name), escaped.empty() ? nullptr : X(escaped)));
    return true;
}

NodeHandle CXmlProto::get_node(const std::string& xpath) const
{
    const NodeSet nodes(doc_, xpath);
    xmlNodePtr node = nodes.at(0);
    return IsElement(node) ? node : nullptr;
}

std::unique_ptr<IProto> CXmlProto::clone(int flag) const
{
    if (flag != 0) {
        return std::make_unique<CXmlProto>(*this);
    }
    return std::make_unique<CXmlProto>();
}

bool CXmlProto::reset()
{
    forgetNodeSet();
    xmlFreeDoc(doc_);
    doc_ = NewEmptyDocument();
    return true;
}

}  // namespace proto
