/*
 * Checks the import of dump databases, XML files that list ROMs by CRC, into the sorted entries of
 * the big list. Two layouts are read: hash elements that carry CRC and name themselves, and game
 * or machine elements whose rom child has the CRC and status. In both, the name is split into
 * title and codes, and the status may add one more code. Further tests cover odd markup, memory
 * use, refused input, and the way through the database's text file and back.
 */
#include "core/biglist_import.h"

#include <gtest/gtest.h>

#include <map>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/memory.h"

namespace quarvel {
namespace {

// Each row stands for one rule. Of the 17, the first 12 are kept; the last five repeat a CRC, in
// one case with different letter case, or have one that is too short, not hexadecimal or absent.
const char* const kHashFile = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<!-- license:CC0-1.0 -->
<hashfile>
  <hash crc32="00000001" name="Alpha (U) [!x]"><status>GoodNES Verified Image</status></hash>
  <hash crc32="00000002" name="Beta [b1]"></hash>
  <hash crc32="00000003" name="Gamma"><status>Known Bad Image</status></hash>
  <hash crc32="00000004" name="Delta (Hack) [a1] (PAL)"><extrainfo>1 0 16 0</extrainfo></hash>
  <hash crc32="00000005" name="Square by Someone [U] (PD)"><status>Verified Image</status></hash>
  <hash crc32="00000006" name="Epsilon (J)"><status>Overdumped Image</status></hash>
  <hash crc32="00000007" name="Epsilon (J) [o1]"><status>Overdumped Image</status></hash>
  <hash crc32="00000008" name="Zeta"><status>Overdumped Image</status></hash>
  <hash crc32="00000009" name="  Eta   (E)  "><status>Some Other State</status></hash>
  <hash crc32="ABCDEF01" name="Tom &amp; Jerry (U)"></hash>
  <hash crc32="0000000a" name="Pokémon &#233;dition (F)"></hash>
  <hash crc32="0000000b" name="Ω Title (J)"></hash>
  <hash crc32="00000001" name="Alpha copy (U)"></hash>
  <hash crc32="AbCdEf01" name="Tom copy (U)"></hash>
  <hash crc32="1234567" name="Too short"></hash>
  <hash crc32="1234567g" name="Not hex"></hash>
  <hash name="No crc"></hash>
</hashfile>
)xml";

// Keyed by the CRC as stored, in small letters. A repeated CRC would keep its first entry and
// vanish here, so callers compare the number of entries as well.
std::map<std::string, BigListEntry> byCrc(const std::vector<BigListEntry>& entries) {
  std::map<std::string, BigListEntry> m;
  for (const auto& e : entries) m.emplace(e.Crc.str(), e);
  return m;
}

TEST(BigListImport, HashFileSplitsNamesAndMarksStatus) {
  const auto entries = importDumpDatabase(kHashFile);
  struct Case {
    const char* crc;
    const char* name;
    const char* codes;
  };
  // The title ends at the first bracket of either kind, and the rest becomes the codes. A verified
  // status adds [!], a bad one [b] and an overdump [o]. [!x] does not count as [!], so Alpha gets
  // both, but [o1] already marks an overdump and gets nothing more. An unknown status adds no
  // code. Characters outside Windows-1252, such as the omega, become "?".
  const Case cases[] = {
      {"00000001", "Alpha", "(U) [!x] [!]"},
      {"00000002", "Beta", "[b1]"},
      {"00000003", "Gamma", "[b]"},
      {"00000004", "Delta", "(Hack) [a1] (PAL)"},
      {"00000005", "Square by Someone", "[U] (PD) [!]"},
      {"00000006", "Epsilon", "(J) [o]"},
      {"00000007", "Epsilon", "(J) [o1]"},
      {"00000008", "Zeta", "[o]"},
      {"00000009", "Eta", "(E)"},
      {"abcdef01", "Tom & Jerry", "(U)"},
      {"0000000a",
       "Pok\xE9mon \xE9"
       "dition",
       "(F)"},
      {"0000000b", "? Title", "(J)"},
  };
  const auto m = byCrc(entries);
  // This stops the test before the lookups, because a duplicate would be hidden by the map.
  ASSERT_EQ(entries.size(), std::size(cases));  // duplicates and bad CRCs left out
  for (const auto& c : cases) {
    SCOPED_TRACE(c.crc);
    ASSERT_EQ(m.count(c.crc), 1u);
    const BigListEntry& e = m.at(c.crc);
    EXPECT_EQ(e.GoodName, c.name);
    EXPECT_EQ(e.GoodCodes, c.codes);
    EXPECT_EQ(e.FollowInfo, "");
    EXPECT_EQ(e.VersionNote, "");
    EXPECT_EQ(e.VersionNum, 0);
    EXPECT_EQ(e.Comment, "");
  }
  // The entries must come out ordered by CRC text, whatever their order in the input.
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.Crc.view() < b.Crc.view();
  }));
}

TEST(BigListImport, LogiqxDatUsesGameNameAndRomStatus) {
  // The title comes from the game or machine element, not from the rom's file name or the
  // description. CRC and status come from the rom.
  const auto entries = importDumpDatabase(R"xml(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "datafile.dtd">
<datafile>
  <header><name>NES</name></header>
  <game name="Kappa (U) [T+Fre]">
    <rom name="Kappa (U) [T+Fre].nes" size="40960" crc="9ABCDEF0" status="verified"/>
  </game>
  <machine name="Lambda (E)">
    <description>Lambda</description><rom name="l.nes" crc="0fedcba9" status="baddump"/>
  </machine>
  <game name="Mu"><rom name="m.nes" crc="11111111"/><rom name="m2.nes" status="nodump"/></game>
  <game name="Mu again"><rom name="m.nes" crc="11111111"/></game>
</datafile>)xml");
  // Four games give three entries: "Mu again" repeats a CRC, and the first keeps its place. The
  // rom without a CRC adds nothing.
  ASSERT_EQ(entries.size(), 3u);
  // Lambda is second in the input but first here, as the order is by CRC.
  EXPECT_EQ(entries[0].Crc.str(), "0fedcba9");
  EXPECT_EQ(entries[0].GoodName, "Lambda");
  EXPECT_EQ(entries[0].GoodCodes, "(E) [b]");
  EXPECT_EQ(entries[1].Crc.str(), "11111111");
  EXPECT_EQ(entries[1].GoodName, "Mu");
  EXPECT_EQ(entries[1].GoodCodes, "");
  EXPECT_EQ(entries[2].Crc.str(), "9abcdef0");
  EXPECT_EQ(entries[2].GoodName, "Kappa");
  EXPECT_EQ(entries[2].GoodCodes, "(U) [T+Fre] [!]");
}

TEST(BigListImport, ReadsOneRecordAtATimeWhateverTheMarkupAround) {
  // Declaration, document type with an internal subset, comments and CDATA holding
  // markup characters, a Latin-1 name: each record is parsed on its own.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<!DOCTYPE datafile [<!ELEMENT datafile ANY> <!-- ] > -->]>\n"
      "<datafile><!-- <game name=\"No\"> -->\n"
      "  <header><name>x > y</name></header>\n"
      "  <game name=\"Caf\xE9 (U) [!]\"><rom name=\"a.nes\" crc=\"0000000A\"/></game>\n"
      "  <![CDATA[<game name=\"No\"><rom crc=\"0000000B\"/></game>]]>\n"
      "  <machine name='M &amp; N (J)'><rom crc='0000000C' status='baddump'/></machine>\n"
      "</datafile>\n";
  const auto m = byCrc(importDumpDatabase(xml));
  // The games named "No" stand in a comment and in CDATA, so they are text and not records. The
  // two that remain also cover a Latin-1 byte in a name and attributes in single quotes.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m.at("0000000a").GoodName, "Caf\xE9");
  EXPECT_EQ(m.at("0000000c").GoodName, "M & N");
  EXPECT_EQ(m.at("0000000c").GoodCodes, "(J) [b]");
}

TEST(BigListImport, MemoryStaysNearTheFileSizeForAnyMarkup) {
  if (!test::kPeaksMeasurable) GTEST_SKIP() << "memory peaks are not measurable in this build";
  // The smallest elements cost a tree node each, many times their text: never all at once.
  std::string xml = "<hashfile>";
  // Two million elements of four characters make a text of about 8 MB.
  for (int i = 0; i < 2'000'000; ++i) xml += "<a/>";
  xml += "</hashfile>";
  // The text is built before measuring starts, so it is not part of the growth. One further full
  // copy of it would already break the limit below.
  const long long grew = test::peakGrowth([&] { EXPECT_TRUE(importDumpDatabase(xml).empty()); });
  EXPECT_LT(grew, static_cast<long long>(xml.size()));
}

TEST(BigListImport, RefusesWhatIsNotADumpDatabase) {
  // The reason is a part of the message. A wrong root element must be named in it, and a text that
  // breaks off is told apart from one that is not well-formed.
  const struct {
    const char* input;
    const char* reason;
  } cases[] = {
      {"", "not an XML file"},
      {"CRC32 name\nd445f698 Super Mario Bros.\n", "not an XML file"},
      {"<hashfile><hash crc32=\"00000001\" name=\"A\"></hashfile>", "not an XML file"},
      {"<html><body>hello</body></html>", "<html>"},
      {"<datafile><game name=\"A\"><rom crc=\"00000001\"/></game>", "does not end"},
      {"<datafile><game name=\"A", "does not end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    try {
      importDumpDatabase(c.input);
      // Reached only when the import returns normally, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const DumpDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  // A file that cannot be read raises the file error, not the error for bad contents.
  EXPECT_THROW(importDumpDatabaseFile("/nonexistent/quarvel/nes.hsi"), FileError);
}

TEST(BigListImport, RoundTripsThroughTheDatabaseFile) {
  test::TempHome home;
  const auto file = home.programDir() / "BigList.txt";
  // The imported entries go through the text format, so the rest of the test sees what a later
  // load would see.
  WriteWholeFile(file, BigList(importDumpDatabase(kHashFile)).serialize());

  BigList loaded;
  ASSERT_EQ(loaded.load(file), 12u);
  // The entry is stored in small letters, so finding it by capitals shows that the lookup ignores
  // case.
  const int i = loaded.FindInBigList("ABCDEF01");
  ASSERT_GE(i, 0);
  EXPECT_EQ(loaded[size_t(i)].GoodName, "Tom & Jerry");
  EXPECT_EQ(loaded[size_t(i)].GoodCodes, "(U)");
  const int j = loaded.FindInBigList("0000000a");
  ASSERT_GE(j, 0);
  // The literal is split because the hex escape would otherwise take the "d" that follows as
  // another digit.
  EXPECT_EQ(loaded[size_t(j)].GoodName,
            "Pok\xE9mon \xE9"
            "dition");
  EXPECT_EQ(loaded.FindInBigList("1234567g"), -1);
  // Writing the loaded list again must give the same bytes, so loading loses or alters nothing.
  EXPECT_EQ(loaded.serialize(), ReadWholeFile(file));
}

}  // namespace
}  // namespace quarvel
