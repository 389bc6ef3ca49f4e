// Saved files must stay readable by other XML tools (and by the Windows
// programs that share the data folder): checked with xmllint and Python.

#include "schooldata/XmlDocument.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/XmlFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using orvtest::HasTool;
using orvtest::RunCommand;

TEST(XmlDocumentInteropTest, SavedFileIsWellFormedForXmllintAndPython) {
    if (!HasTool("xmllint") || !HasTool("python3"))
        GTEST_SKIP() << "xmllint or python3 missing";
    orvtest::ScopedTempDir dir;
    std::string path = dir.File("Schule.xml");
    IXMLRootType root = NewRoot();
    IXMLMemberType member = root.Data().Schulen().Add().Klassen().Add().Schueler().Add();
    member.SetName("Müller & Łukasiewicz <漢字>");
    member.SetInfo("Zeile 1\nZeile 2\x01");
    // Names of every kind the writer takes; it refuses those ISO-8859-1 lacks.
    ASSERT_TRUE(root.Config().AppendChild("Größe").SetAttribute("Maß", "1"));
    ASSERT_TRUE(root.Config().AppendChild("ÿÀ"));
    ASSERT_FALSE(root.Config().AppendChild("Preis€"));
    ASSERT_TRUE(root.OwnerDocument().SaveToFile(path));

    int status = 0;
    std::string lint = RunCommand("xmllint --noout '" + path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << lint;

    std::string script =
        "import sys, xml.etree.ElementTree as T\n"
        "m = T.parse(sys.argv[1]).getroot().find('Data/Schulen/Schule/Klassen/Klasse/Schueler')\n"
        "sys.stdout.buffer.write((m.get('name') + '|' + m.find('Info').text).encode('utf-8'))\n";
    std::string python = RunCommand("python3 -c \"" + script + "\" '" + path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << python;
    EXPECT_EQ(python, "Müller & Łukasiewicz <漢字>|Zeile 1\nZeile 2?");
}

}  // namespace
