/*
 * Table-driven checks of three readers: attribute lookup by name inside a tag, the link test that
 * decides how much of a text's start looks like a link, and the string scanner that collects links
 * from quoted strings, url() values and event attributes. Each row pairs an input with its
 * expected result, and a failure prints the input.
 */
#include "core/content/attribute_reader.h"
#include "core/content/link_test.h"
#include "core/content/string_scanner.h"
#include "core/project/project_settings.h"
#include "tests/content/scan_support.h"

#include <gtest/gtest.h>

namespace {

using Links = std::vector<std::string>;

Links Texts(const CVQLinkList& links) {
    Links texts;
    for (const CVQFoundLink& link : links)
        texts.push_back(link.text);
    return texts;
}

std::string AttributeOf(std::string_view tag, std::string_view name) {
    const CVQSpan value = CVQAttributeReader::Attribute(tag, name);
    return value.Found() ? std::string(value.In(tag)) : std::string("<none>");
}

// Names match in any case and may be joined to the tag name, blanks and line breaks may surround
// "=", and values may be quoted, bare or wrapped in &quot;. A javascript: call yields its first
// quoted argument, and SRC falls back to LOWSRC but never to DATA-SRC.
TEST(AttributeReading, ValuesByName) {
    const struct {
        const char* tag;
        const char* name;
        const char* value;
    } cases[] = {
        {R"h(<a href="x.htm">)h", "HREF", "x.htm"},
        {"<a HREF = 'y.htm' >", "href", "y.htm"},
        {"<a href=\n  z.htm>", "href", "z.htm"},
        {"<a href=bare.htm title=t>", "href", "bare.htm"},
        {"<a href=bare.htm>", "href", "bare.htm"},
        {"<a href=&quot;ent.htm&quot;>", "href", "ent.htm"},
        {"<a href=script.htm&quot;>", "href", "script.htm"},
        {R"h(<a href="unclosed.htm>)h", "href", ""},
        {R"h(<a href="javascript:open('call.htm','w')">)h", "href", "call.htm"},
        {R"h(<a href="page.php?f=(a)">)h", "href", "page.php?f=(a)"},
        {R"h(<img lowsrc="l.gif" src="s.gif">)h", "SRC", "s.gif"},
        {R"h(<img lowsrc="l.gif">)h", "SRC", "l.gif"},
        // A lazy picture's address is another attribute; "xlink:href" is an HREF.
        {R"h(<img data-src="lazy.gif">)h", "SRC", "<none>"},
        {R"h(<img data-src="lazy.gif" src="ph.gif">)h", "SRC", "ph.gif"},
        {R"h(<img data-src="lazy.gif" src="ph.gif">)h", "DATA-SRC", "lazy.gif"},
        {R"h(<use xlink:href="i.svg#a">)h", "HREF", "i.svg#a"},
        {R"h(<a title="href" class=x>)h", "HREF", "<none>"},
        {"<Ahref=joined.htm>", "HREF", "joined.htm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttributeOf(c.tag, c.name), c.value) << c.tag;
}

// Members are built in declaration order, so the settings exist before the classifier that uses
// them, and the classifier before the link test.
class LinkTestCases : public ::testing::Test {
protected:
    CVQPrjSettings settings;
    CVQFileClassifier classifier{settings};
    CVQLinkTest test{classifier};

    // The accepted span may start inside the text, as with an address inside a sentence.
    std::string Taken(std::string_view text) const {
        const CVQSpan link = test.Test(text);
        return link.Found() ? std::string(text.substr(link.pos, link.length)) : "<fails>";
    }
};

// Names are taken when one of the classifier's lists holds their extension or they end in a slash;
// bare extensions, host names, mail addresses and names holding ';', parentheses or an apostrophe
// fail.
TEST_F(LinkTestCases, WhatLooksLikeALink) {
    const struct {
        const char* text;
        const char* taken;
    } cases[] = {
        {"", "<fails>"},
        {"page.htm", "page.htm"},
        {"dir/", "dir/"},
        {"img/logo.GIF", "img/logo.GIF"},
        {"app.js?v=2", "app.js?v=2"},
        {"doc.htm#part", "doc.htm#part"},
        {"movie.swf", "movie.swf"}, // the Other list holds it
        {"setup.xyz", "<fails>"},   // no list holds it
        {"text/javascript", "<fails>"},
        {"www.site.com", "<fails>"},
        {".htm", "<fails>"},
        {".", "<fails>"},
        {"../up.htm", "../up.htm"},
        {"Visit http://o.com/a.htm now", "http://o.com/a.htm"},
        {"FTP://files.o.com/x", "FTP://files.o.com/x"},
        {"mailto:me@o.com", "<fails>"},
        {"a;b.htm", "<fails>"},
        {"f(x).htm", "<fails>"},
        {"it's.htm", "<fails>"},
        {"http://o.com/a;jsessionid=1", "<fails>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Taken(c.text), c.taken) << c.text;
}

// A 304-character plain name fails, yet an http address with the same 300-character stem is taken
// whole.
TEST_F(LinkTestCases, OnlyTheStartIsExamined) {
    const std::string longName = std::string(300, 'a') + ".htm";
    EXPECT_EQ(Taken(longName), "<fails>");
    const std::string longAddress = "http://o.com/" + std::string(300, 'a') + ".htm";
    EXPECT_EQ(Taken(longAddress), longAddress);
}

// Each link's offset and length must cut its own text back out of the input; a lone "/" string is
// a link, but one joined to a variable by "+" is not.
TEST_F(LinkTestCases, StringScanners) {
    const CVQStringScanner scanner(test);
    const struct {
        const char* text;
        Links links;
    } cases[] = {
        {R"h(a = "one.htm" + 'two.gif';)h", {"one.htm", "two.gif"}},
        {R"h(w("<img src=\"esc.gif\">");)h", {"esc.gif"}},
        {R"h(s = "end.htm\";)h", {"end.htm"}},
        {R"h(go("page.php?id=1&next=n.htm");)h", {"page.php?id=1&next=n.htm"}},
        {R"h(go("redirect?to=target.htm; x");)h", {"target.htm"}},
        {R"h(p = "/" + name; q = "\\" + name;)h", {}},
        {R"h(r = "/";)h", {"/"}},
        {R"h(&quot;ent.htm&quot;)h", {"ent.htm"}},
        {R"h(unclosed = "never.htm)h", {}},
    };
    for (const auto& c : cases) {
        CVQLinkList links;
        scanner.ScanStrings(c.text, links);
        for (const CVQFoundLink& link : links)
            EXPECT_EQ(std::string_view(c.text).substr(link.offset, link.length), link.text);
        EXPECT_EQ(Texts(links), c.links) << c.text;
    }
}

// URL may be in either case with blanks before the parenthesis; data: values and an unclosed
// parenthesis give nothing, while "curl(" still counts.
TEST_F(LinkTestCases, UrlValues) {
    const CVQStringScanner scanner(test);
    const struct {
        const char* text;
        Links links;
    } cases[] = {
        {"a{background:url(a.gif)} b{background:URL ( 'b.png' )}", {"a.gif", "b.png"}},
        {R"h(x{src:url("c.gif")})h", {"c.gif"}},
        {"x{src:url(data:image/png;base64,AAAA)}", {}},
        {"x{src:url(d.gif\\)}", {"d.gif"}},
        {"curl(e.gif) url", {"e.gif"}},
        {"url(never.gif", {}},
    };
    for (const auto& c : cases) {
        CVQLinkList links;
        scanner.ScanUrlValues(c.text, links);
        EXPECT_EQ(Texts(links), c.links) << c.text;
    }
}

TEST(EventAttributes, InTheOrderOfTheEventList) {
    // ONMOUSEOVER comes before ONCLICK in the tag, after it in the list.
    EXPECT_EQ(PageLinks(R"h(<div onmouseover="show('over.gif')" onclick="go('click.htm','x')"
                          onmouseout='out(&quot;no.htm&quot;)'>)h"),
              (Links{"click.htm", "over.gif"}));
    // The ONMOUSEOUT value above yields no link, an ONCLICK value wrapped in &quot; is still read,
    // and a longer name ending in "onclick" is not an event.
    EXPECT_EQ(PageLinks(R"h(<div onclick=&quot;go('q.htm')&quot;>)h"), Links{"q.htm"});
    EXPECT_EQ(PageLinks(R"h(<div xonclick="go('no.htm')">)h"), Links{});
}

} // namespace
