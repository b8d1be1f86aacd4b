#include "CommonMethod/Proto.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/ScratchFolder.h"
#include "keel/LogCapture.h"

namespace {

using proto::CXmlProto;

const std::string kFixture = std::string(VS_FIXTURES_DIR) + "/xmlproto/paths.xml";
// The fixture as get_str(1) prints it.
const std::string kFixtureText =
    "<a><b>one</b><c kind=\"\" level=\"7\">mixed<d>inner</d></c><e>12abc</e><f>abc</f><g/></a>\n";

CXmlProto LoadFixture()
{
    CXmlProto document;
    EXPECT_TRUE(document.set_str(support::readFile(kFixture)));
    return document;
}

TEST(XmlProtoTest, WritingPaths)
{
    struct Case {
        const char* name;
        bool startFromFixture;
        const char* path;
        const char* value;
        bool accepted;
        const char* documentAfter;  // get_str(1); nullptr: unchanged
    };
    const Case cases[] = {
        {"a second indexed element is added as the last child", true, "/a/b[2]", "two", true,
         "<a><b>one</b><c kind=\"\" level=\"7\">mixed<d>inner</d></c><e>12abc</e><f>abc</f><g/><b>two</b></a>\n"},
        {"a new indexed sibling gets the rest of the path", true, "/a/b[2]/z", "v", true,
         "<a><b>one</b><c kind=\"\" level=\"7\">mixed<d>inner</d></c><e>12abc</e><f>abc</f><g/><b><z>v</z></b></a>\n"},
        {"an existing element gets the text", true, "/a[1]/b[1]", "uno", true,
         "<a><b>uno</b><c kind=\"\" level=\"7\">mixed<d>inner</d></c><e>12abc</e><f>abc</f><g/></a>\n"},
        {"a value replaces child elements", true, "/a/c", "flat", true,
         "<a><b>one</b><c kind=\"\" level=\"7\">flat</c><e>12abc</e><f>abc</f><g/></a>\n"},
        {"an empty value clears the children", true, "/a/c", "", true,
         "<a><b>one</b><c kind=\"\" level=\"7\"/><e>12abc</e><f>abc</f><g/></a>\n"},
        {"an index gap is refused", true, "/a/b[3]", "x", false, nullptr},
        {"another root is refused", true, "/x/y", "x", false, nullptr},
        {"every level is created in an empty document", false, "/r/s[1]/t", "v", true, "<r><s><t>v</t></s></r>\n"},
        {"an ampersand is stored as text", false, "/r", "a&b &amp;", true, "<r>a&amp;b &amp;amp;</r>\n"},
        {"empty path", true, "", "x", false, nullptr},
        {"only a slash", true, "/", "x", false, nullptr},
        {"only slashes", true, "//", "x", false, nullptr},
        {"index 0", true, "/a[0]", "x", false, nullptr},
        {"empty brackets", true, "/a[]", "x", false, nullptr},
        {"closing bracket alone", true, "/a]", "x", false, nullptr},
        {"opening bracket alone", true, "/a/b[x", "x", false, nullptr},
        {"index that is no number", true, "/a/b[x]", "x", false, nullptr},
        {"bracket without a name", true, "/a/[2]", "x", false, nullptr},
        {"root beyond the first", false, "/r[2]", "x", false, nullptr},
    };
    for (const Case& c : cases) {
        CXmlProto document;
        if (c.startFromFixture) {
            ASSERT_TRUE(document.set_str(support::readFile(kFixture)));
        }
        const std::string before = document.get_str(1);
        EXPECT_EQ(document.set_value(c.path, c.value), c.accepted) << c.name;
        EXPECT_EQ(document.get_str(1), c.documentAfter != nullptr ? c.documentAfter : before) << c.name;
    }
}

TEST(XmlProtoTest, ValuesReadBackAsWritten)
{
    CXmlProto document;
    for (const std::string value : {"a&b", "&amp;", "<tag> & \"quotes\"", "zeile\nzwei", "访客"}) {
        ASSERT_TRUE(document.set_value("/r/v", value));
        EXPECT_EQ(document.get_value("/r/v", "default"), value);
        CXmlProto copy(document);
        EXPECT_EQ(copy.get_value("/r/v", "default"), value) << "through text";
    }
    ASSERT_TRUE(document.set_int_value("/r/n", -42));
    EXPECT_EQ(document.get_int_value("/r/n", 0), -42);
}

TEST(XmlProtoTest, Reads)
{
    const CXmlProto document = LoadFixture();
    EXPECT_EQ(document.get_node_count("/a/*"), 5);
    EXPECT_EQ(document.get_node_count("/a/missing"), 0);
    EXPECT_EQ(document.get_node_count("count(/a/*)"), 0) << "a number is no node set";
    EXPECT_EQ(document.get_node_count("/a/[bad"), 0);

    EXPECT_EQ(document.get_value("/a/c", "default"), "mixed") << "text inside child elements is not included";
    EXPECT_EQ(document.get_value("/a/g", "default"), "default") << "empty text";
    EXPECT_EQ(document.get_value("/a/missing", "default"), "default");
    EXPECT_EQ(document.get_value_at("/a/*", 1), "mixed");
    EXPECT_EQ(document.get_value_at("/a/*", -1), "");
    EXPECT_EQ(document.get_value_at("/a/*", 5), "");

    struct IntCase {
        const char* xpath;
        int expected;
    };
    for (const IntCase& c : {IntCase{"/a/e", 12}, IntCase{"/a/f", 0}, IntCase{"/a/g", -5}, IntCase{"/a/missing", -5}}) {
        EXPECT_EQ(document.get_int_value(c.xpath, -5), c.expected) << c.xpath;
    }
    EXPECT_EQ(document.get_attr("/a/c", "kind", "default"), "") << "present but empty";
    EXPECT_EQ(document.get_attr("/a/c", "absent", "default"), "default");
    EXPECT_EQ(document.get_attr("/a/missing", "kind", "default"), "default");
    EXPECT_EQ(document.get_int_attr("/a/c", "level", 0), 7);
    EXPECT_EQ(document.get_int_attr("/a/c", "kind", 3), 3);

    EXPECT_EQ(document.get_sub_str("/a/c", 1), "<d>inner</d>\n") << "the one child element, whole";
    EXPECT_EQ(document.get_sub_str("/a/c/d", 1), "inner");
    EXPECT_EQ(document.get_sub_str("/a", 1), "") << "several child elements";
    EXPECT_EQ(document.get_sub_str("/a/c", 0).rfind("<?xml version=", 0), 0u);
}

TEST(XmlProtoTest, IndexedReadsFollowEveryChange)
{
    CXmlProto document;
    ASSERT_TRUE(document.set_str("<r><v>1</v><v>2</v></r>"));
    EXPECT_EQ(document.get_value_at("/r/v", 1), "2");
    ASSERT_TRUE(document.set_value("/r/v[2]", "two"));
    EXPECT_EQ(document.get_value_at("/r/v", 1), "two");
    ASSERT_TRUE(document.add_node("/r", "v", "three"));
    EXPECT_EQ(document.get_value_at("/r/v", 2), "three");
    ASSERT_TRUE(document.set_value("/r", "")) << "frees every v";
    EXPECT_EQ(document.get_value_at("/r/v", 0), "");
    ASSERT_TRUE(document.set_str("<r><v>new</v></r>"));
    EXPECT_EQ(document.get_value_at("/r/v", 0), "new");
    document.reset();
    EXPECT_EQ(document.get_value_at("/r/v", 0), "");
}

TEST(XmlProtoTest, MalformedTextLeavesAnEmptyDocumentAndOneLogLine)
{
    CXmlProto document = LoadFixture();
    Keel::LogCapture capture;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(document.set_str("<a><b></a>"));
    EXPECT_EQ(document.get_node_count("/a/[bad"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the XML library prints nothing";

    EXPECT_EQ(document.get_str(1), "") << "the former content is gone";
    EXPECT_EQ(document.get_str(0), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Keel::LogLevel::Error);
    EXPECT_EQ(records[0].message.rfind("read xml faild, error ", 0), 0u) << records[0].message;
    EXPECT_GT(records[0].message.size(), std::string("read xml faild, error .").size()) << "the library's message";
    EXPECT_EQ(records[0].message.find('\n'), std::string::npos) << records[0].message;

    EXPECT_TRUE(document.set_value("/n", "1")) << "the empty document takes a new root";
}

TEST(XmlProtoTest, NodesAndChildren)
{
    CXmlProto document;
    EXPECT_TRUE(document.add_node("/ignored", "root", "ignored too"));
    EXPECT_EQ(document.get_str(1), "<root/>\n");
    EXPECT_TRUE(document.add_node("/root", "item", "a&b"));
    EXPECT_TRUE(document.add_int_node("/root", "item", 5));
    EXPECT_FALSE(document.add_node("/missing", "item", "x"));

    proto::NodeHandle root = document.get_node("/root");
    ASSERT_NE(root, nullptr);
    proto::NodeHandle child = document.add_child(root, "child", "");
    ASSERT_NE(child, nullptr);
    EXPECT_NE(document.add_int_child(child, "leaf", 9), nullptr);
    EXPECT_EQ(document.add_child(nullptr, "orphan", "x"), nullptr);
    EXPECT_EQ(document.get_node("/root/item/text()"), nullptr) << "only elements are handles";

    EXPECT_TRUE(document.set_attr("/root/item[2]", "id", "x&y"));
    EXPECT_TRUE(document.set_int_attr("/root", "n", 3));
    EXPECT_TRUE(document.set_attr("/missing", "id", "x")) << "true with nothing selected";
    EXPECT_EQ(document.get_str(1),
              "<root n=\"3\"><item>a&amp;b</item><item id=\"x&amp;y\">5</item><child><leaf>9</leaf></child></root>\n");

    CXmlProto empty;
    proto::NodeHandle newRoot = empty.add_child(nullptr, "top", "unused");
    ASSERT_NE(newRoot, nullptr);
    EXPECT_EQ(empty.get_str(1), "<top/>\n");
}

TEST(XmlProtoTest, SubDocumentsCopiesAndReset)
{
    CXmlProto part;
    ASSERT_TRUE(part.set_str("<x><y>1</y></x><!-- after the root -->"));
    CXmlProto document = LoadFixture();
    EXPECT_TRUE(document.add_sub_proto("/a/b[2]/holder", part));
    EXPECT_EQ(document.get_sub_str("/a/b[2]/holder", 1), "<x><y>1</y></x>\n");
    EXPECT_EQ(document.get_node_count("/a/b[2]/holder/comment()"), 1) << "top-level nodes after the root come along";
    EXPECT_FALSE(document.add_sub_proto("/other", part));
    EXPECT_FALSE(document.add_sub_proto("/a/h", CXmlProto())) << "a document without root";
    EXPECT_FALSE(document.add_sub_proto("", part));

    const std::unique_ptr<proto::IProto> copy = document.clone(1);
    EXPECT_EQ(copy->get_str(0), document.get_str(0));
    EXPECT_EQ(document.clone(0)->get_str(1), "");

    EXPECT_TRUE(document.reset());
    EXPECT_EQ(document.get_str(1), "");
    EXPECT_EQ(copy->get_value("/a/b", ""), "one") << "the copy is independent";
}

}  // namespace
