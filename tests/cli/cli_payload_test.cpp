// SPDX-License-Identifier: MIT
// The payload builders on the command line: each kind's option writes its payload (read back by
// both readers), every misuse exits 2 naming the option, and --batch --csv makes each row's
// payload into the file its columns name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "render/picture.h"
#include "support/cli_in_process.h"
#include "support/decode.h"
#include "support/file_contents.h"
#include "support/scratch_folder.h"
#include "support/text_modules.h"
#include "support/zbar.h"

namespace pelorim {
namespace {

namespace fs = std::filesystem;
using test_support::RunInProcess;

// The txt form drawn at 4 pixels a module with a 4-module margin.
std::optional<Picture> PictureOfTxt(const std::string& txt) {
  // ReadTxt's picture still has the margin of the txt form around the symbol, and text that it
  // cannot read gives no picture here, so callers check has_value before decoding.
  const std::optional<Picture> modules = test_support::ReadTxt(txt);
  if (!modules) return std::nullopt;
  // The txt form has 2 light modules on each side, so a version 1 symbol arrives 25 wide and n
  // becomes 21.
  const int n = modules->width - 4;
  constexpr int kScale = 4;
  constexpr int kMargin = 4;
  Picture picture;
  // For n = 21 the side is (21 + 8) * 4 = 116 pixels. The wider margin and larger modules make a
  // picture that zbar is also asked to read.
  picture.width = picture.height = (n + 2 * kMargin) * kScale;
  // Everything starts light (0), so pixels in the margin need no write of their own in the loop
  // below.
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // The division comes before the subtraction, so margin pixels give negative numbers: x = 15
      // gives 3 - 4 = -1, and x = 16 gives 4 - 4 = 0, the first module of the symbol.
      const int mx = x / kScale - kMargin;
      const int my = y / kScale - kMargin;
      if (mx >= 0 && my >= 0 && mx < n && my < n) {
        // Adding 2 steps over the margin that the source picture still has: module (0, 0) of the
        // symbol is at (2, 2) there.
        picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
            modules->IsDark(mx + 2, my + 2) ? 1 : 0;
      }
    }
  }
  return picture;
}

// One command line and the exact payload it must write. The kind's option has to be the first
// argument, because the test takes the payload's name from arguments[0].
struct Case {
  std::vector<std::string> arguments;
  std::string payload;  // typed from the format
};

const std::vector<Case>& Cases() {
  // The payloads show the rules the builders keep. Separators in a value get a backslash, and
  // telephone numbers lose spaces, brackets and hyphens. The digits-only SAE password is put in
  // quotes while the WEP key is not. Times become UTC, so 09:30+08:00 is written 013000Z. An
  // all-day event is given with its last day but written with the day after it: an end of
  // 2027-05-03 becomes 20270504. In the EPC payload the elements left empty before the text keep
  // their lines.
  static const std::vector<Case> cases{
      {{"--wifi", "--ssid", "Café;Bar", "--password", R"(pa:ss,w"rd\)"},
       R"(WIFI:T:WPA;S:Café\;Bar;P:pa\:ss\,w\"rd\\;;)"},
      {{"--wifi", "--ssid", "Guest"}, "WIFI:T:nopass;S:Guest;;"},
      {{"--wifi", "--ssid=Lab", "--password=12345678", "--auth=sae", "--hidden"},
       R"(WIFI:T:SAE;S:Lab;P:"12345678";H:true;;)"},
      {{"--wifi", "--ssid", "Old", "--password", "0123456789", "--auth", "WEP"},
       "WIFI:T:WEP;S:Old;P:0123456789;;"},
      {{"--vcard", "--name", "王小明", "--tel", "cell:+86 138 0013 8000", "--tel", "work:010-1234",
        "--email", "a@b.cn", "--org", "A, B; C", "--note", "一\n二"},
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小明;;;\r\nFN:王小明\r\nORG:A\\, B\\; C\r\n"
       "TEL;TYPE=cell:+8613800138000\r\nTEL;TYPE=work:0101234\r\nEMAIL:a@b.cn\r\n"
       "NOTE:一\\n二\r\nEND:VCARD\r\n"},
      {{"--mecard", "--name", "Ada Lovelace", "--tel", "+44 1", "--url", "http://a.b", "--adr",
        "1 Main St, London", "--note", "x;y"},
       "MECARD:N:Lovelace,Ada;TEL:+441;ADR:1 Main St\\, London;URL:http\\://a.b;NOTE:x\\;y;;"},
      {{"--event", "--summary", "Standup, daily", "--start", "2027-01-15T09:30+08:00", "--end",
        "2027-01-15T09:45+08:00", "--location", "Room 1", "--description", "a;b"},
       "BEGIN:VEVENT\r\nSUMMARY:Standup\\, daily\r\nDTSTART:20270115T013000Z\r\n"
       "DTEND:20270115T014500Z\r\nLOCATION:Room 1\r\nDESCRIPTION:a\\;b\r\nEND:VEVENT\r\n"},
      {{"--event", "--summary", "Holiday", "--start", "2027-05-01", "--end", "2027-05-03"},
       "BEGIN:VEVENT\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20270501\r\n"
       "DTEND;VALUE=DATE:20270504\r\nEND:VEVENT\r\n"},
      {{"--geo", "48.208176,16.373819"}, "geo:48.208176,16.373819"},
      {{"--call", "+49 (30) 1234-567"}, "tel:+49301234567"},
      {{"--sms", "10086", "--body", "你好: ok"}, "SMSTO:10086:你好: ok"},
      {{"--mailto", "a@b.cn", "--subject", "Hi there", "--body", "x&y"},
       "mailto:a@b.cn?subject=Hi%20there&body=x%26y"},
      {{"--epc", "--name", "Rotes Kreuz", "--iban", "AT61 1904 3002 3457 3201", "--amount", "10",
        "--text", "Spende"},
       "BCD\n002\n1\nSCT\n\nRotes Kreuz\nAT611904300234573201\nEUR10\n\n\nSpende"},
  };
  // The list is a local static, built on the first call, so the reference returned stays valid for
  // as long as the tests run.
  return cases;
}

TEST(CliPayloads, EachKindWritesItsPayloadAndBothReadersReadIt) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.arguments[0] + " " + c.payload);
    // Each case runs with and without --eci: the bytes must match both times, but the text that a
    // reader shows is only compared when the symbol names its character set.
    for (const bool eci : {false, true}) {
      // A fresh copy for each pass keeps --info and --eci from piling up in the shared case.
      std::vector<std::string> arguments = c.arguments;
      arguments.push_back("--info");
      if (eci) arguments.push_back("--eci");
      const test_support::Outcome run = RunInProcess(arguments);
      ASSERT_EQ(run.status, 0) << run.err;
      // Cutting the two hyphens leaves the name that --info reports: "--wifi" becomes "wifi".
      const std::string kind = c.arguments[0].substr(2);
      // rfind from position 0 returns 0 only if the output starts with this text, so the payload's
      // kind must be the first key of the JSON line.
      EXPECT_EQ(run.err.rfind("{\"payload\":\"" + kind + "\",", 0), 0u) << run.err;
      const std::optional<Picture> picture = PictureOfTxt(run.out);
      ASSERT_TRUE(picture.has_value());
      const test_support::Decoded decoded = test_support::DecodeQr(*picture);
      ASSERT_TRUE(decoded.ok) << decoded.error;
      // The raw bytes are compared, not the text, since a reader has to guess the character set
      // when no designator is present.
      EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), c.payload);
      // The EPC case gives no level option, so this shows that the kind itself settles on level M.
      if (kind == "epc") {
        EXPECT_EQ(decoded.level, "M");
      }
      if (eci) {
        // With the designator of UTF-8 both readers show the text itself.
        EXPECT_EQ(decoded.text, c.payload);
        // The second reader gets the same enlarged picture, so a payload that only one of the two
        // reads correctly fails here.
        EXPECT_EQ(test_support::ZbarText(*picture), c.payload);
      }
    }
  }
}

TEST(CliPayloads, EveryMisuseExits2NamingTheOption) {
  // An IBAN with matching check digits, so the rows that use it fail for their own reason. The row
  // about check digits has the same account with 88 in place of 89.
  const std::string iban = "DE89370400440532013000";
  struct Bad {
    std::vector<std::string> arguments;
    std::string message;  // part of the one line on standard error
  };
  // Some numbers in the messages can be counted. Eleven Chinese characters of 3 bytes are the 33
  // bytes of the long --ssid. The 334 bytes of --epc are 14 for the four fixed lines, 12 for the
  // BIC, 71 for the name, 23 for the IBAN, 3 for the empty amount, purpose and reference, 141 for
  // the text and 70 for the note, each but the last with its line break.
  const Bad cases[] = {
      {{"--ssid", "x"}, "--ssid needs --wifi"},
      {{"--name", "x"}, "--name needs --vcard, --mecard or --epc"},
      {{"--body", "x", "TEXT"}, "--body needs --sms or --mailto"},
      {{"--wifi", "--vcard", "--ssid", "x"}, "--wifi and --vcard: one payload at a time"},
      {{"--geo", "1,2", "--call", "1"}, "--geo and --call: one payload at a time"},
      {{"--vcard", "--name", "x", "--ssid", "y"},
       "--ssid is not a field of --vcard (it belongs to --wifi)"},
      {{"--epc", "--name", "x", "--iban", iban, "--tel", "1"}, "--tel is not a field of --epc"},
      {{"--wifi", "--ssid", "x", "--password", "short"}, "--password: 5 characters"},
      {{"--wifi", "--ssid", "一二三四五六七八九十壹"}, "--ssid: 33 bytes"},
      {{"--wifi", "--ssid", ""}, "--ssid: missing"},
      {{"--wifi", "--ssid", "\xFF"}, "--ssid: not valid UTF-8"},
      {{"--wifi", "--ssid", "a\x1b[31m"}, "--ssid: holds a control character"},
      {{"--wifi", "--ssid", "x", "--auth", "WPA2"}, "--auth: 'WPA2' is not one of"},
      {{"--wifi", "--ssid", "x", "--auth", "a\x1b[2J"}, "--auth: 'a\\x1b[2J' is not one of"},
      {{"--wifi", "--ssid", "x", "--auth", "nopass", "--password", "12345678"},
       "--password: an open network (nopass) takes no password"},
      {{"--vcard", "--org", "x"}, "--name: missing"},
      {{"--vcard", "--name", "x", "--tel", "work:12ab"}, "--tel: holds characters"},
      {{"--mecard", "--name", "x", "--title", "CEO"}, "--title: a MeCard has no title"},
      {{"--event", "--summary", "x", "--start", "tomorrow"},
       "--start: 'tomorrow' is not a date or time in ISO 8601"},
      {{"--event", "--summary", "x"}, "--start: missing"},
      {{"--event", "--start", "2027-01-01"}, "--summary: missing"},
      {{"--event", "--summary", "x", "--start", "2027-01-02", "--end", "2027-01-01"},
       "--end: a day before the start"},
      {{"--geo", "91,0"}, "--geo: latitude: outside -90 to 90 degrees"},
      {{"--geo", "0,1.1234567"}, "--geo: longitude: 7 decimals"},
      {{"--geo", "nowhere"}, "--geo: 'nowhere' is not LAT,LON"},
      {{"--call", "12ab"}, "--call: holds characters other than digits"},
      {{"--sms", "", "--body", "x"}, "--sms: missing"},
      {{"--mailto", "nobody"}, "--mailto: not a mail address"},
      {{"--mailto", "a@b", "--subject", "a\nb"}, "--subject: holds a line break"},
      {{"--epc", "--iban", iban}, "--name: missing"},
      {{"--epc", "--name", "A", "--iban", "DE88370400440532013000"},
       "--iban: its check digits do not match"},
      {{"--epc", "--name", "A", "--iban", iban, "--amount", "0"}, "--amount: outside 0.01"},
      {{"--epc", "--name", "A", "--iban", iban, "--reference", "RF18539007547034", "--text", "x"},
       "--text: a transfer takes a creditor reference or a text, not both"},
      {{"--epc", "--name", std::string(70, 'x'), "--iban", iban, "--text", std::string(140, 't'),
        "--note", std::string(70, 'n'), "--bic", "COBADEFFXXX"},
       "--epc: 334 bytes in all, more than the 331"},
      {{"--epc", "--name", "A", "--iban", iban, "-l", "H"}, "level M only"},
      {{"--epc", "--name", "A", "--iban", iban, "-V", "14"}, "-V 14 is above version 13"},
      {{"--wifi", "--ssid", "x", "-e", "gbk"}, "--wifi: a payload is written in UTF-8"},
      {{"--epc", "--name", "A", "--iban", iban, "-e", "ansi"},
       "--epc: a payload is written in UTF-8"},
      {{"--wifi", "--ssid", "x", "TEXT"}, "TEXT and --wifi: give the text or a payload"},
      {{"--wifi", "--ssid", "x", "--read", "file"}, "--read and --wifi"},
      {{"--csv"}, "--csv applies to --batch only"},
      {{"--batch", "--wifi", "--ssid", "x"}, "--batch with --wifi reads the fields from a CSV"},
      {{"--wifi", "--ssid", "x", "--hidden=yes"}, "--hidden takes no value"},
      {{"--wifi", "--ssid"}, "--ssid needs a value"},
      {{"--batch", "--csv", "-o", "out.png"}, "--output needs %d or %0Nd"},
      {{"--batch", "--csv", "-o", "out%{.png"}, "a %{ without a column name"},
      {{"--batch", "--csv", "-t", "png"}, "give --output with %d or %{column}"},
  };
  for (const Bad& c : cases) {
    std::string shown;
    // Each argument is cut to 20 bytes in the trace, so the rows with 70 and 140 repeated letters
    // stay readable when they fail.
    for (const std::string& argument : c.arguments)
      shown += argument.substr(0, 20) + " ";
    SCOPED_TRACE(shown);
    const test_support::Outcome run = RunInProcess(c.arguments);
    EXPECT_EQ(run.status, 2);
    // A misuse is found before anything is drawn, so standard output has to stay empty.
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The first line break must also be the last character, which allows one line and no more. An
    // empty output would pass this comparison too, as npos equals 0 - 1 in size_t; the message
    // check before it is what rules that out.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

TEST(CliPayloads, AnEventsLocalTimeIsWrittenInUtc) {
  // The tool runs inside this process, so the zone is changed for the test program itself and has
  // to be put back.
  const char* old = std::getenv("TZ");
  // The value is copied because the pointer from getenv may no longer be valid after setenv
  // changes the variable.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TZ", "CST-8", 1);  // China Standard Time, UTC+8, without a zone database
  ::tzset();
  const test_support::Outcome run =
      RunInProcess({"--event", "--summary", "x", "--start", "2027-01-01T07:30"});
  // The zone is restored before the first ASSERT: a failing ASSERT leaves the function at once,
  // and the tests that follow would then run eight hours off.
  if (saved) {
    ::setenv("TZ", saved->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<Picture> picture = PictureOfTxt(run.out);
  ASSERT_TRUE(picture.has_value());
  const test_support::Decoded decoded = test_support::DecodeQr(*picture);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  // 07:30 on 1 January less 8 hours is 23:30 on 31 December, so day, month and year all change.
  // The payload is plain ASCII, so its text can be compared without --eci.
  EXPECT_EQ(decoded.text,
            "BEGIN:VEVENT\r\nSUMMARY:x\r\nDTSTART:20261231T233000Z\r\nEND:VEVENT\r\n");
}

TEST(CliPayloads, HelpListsEveryBuilderOption) {
  const test_support::Outcome run = RunInProcess({"--help"});
  ASSERT_EQ(run.status, 0);
  // Each name is looked for on its own and printed on failure, so an option missing from the help
  // is reported by name and the others are still checked.
  for (const char* option :
       {"--wifi",   "--ssid",     "--password",    "--auth",  "--hidden",  "--vcard",
        "--mecard", "--name",     "--org",         "--title", "--tel",     "--email",
        "--url",    "--adr",      "--note",        "--event", "--summary", "--start",
        "--end",    "--location", "--description", "--geo",   "--call",    "--sms",
        "--body",   "--mailto",   "--subject",     "--epc",   "--iban",    "--bic",
        "--amount", "--purpose",  "--reference",   "--text",  "--csv"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

// Googletest makes a new fixture object for each test, so every test starts with its own empty
// folder. Within one test the folder is shared by its runs: rows.csv is overwritten by each Run,
// while pictures from earlier runs stay.
class CliCsvTest : public ::testing::Test {
 protected:
  // Runs --batch --csv on the CSV text written to a file in the folder.
  test_support::Outcome Run(const std::string& csv, std::vector<std::string> arguments) {
    const fs::path input = folder_.path() / "rows.csv";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it. Binary mode keeps the CRLF line ends as the test wrote them.
    std::ofstream(input, std::ios::binary) << csv;
    // The input file goes in front, so a test passes only the options it is about, and an option
    // at the end of its list cannot take the path as its value.
    arguments.insert(arguments.begin(), {"--batch", "--csv", input.string()});
    return RunInProcess(arguments);
  }
  // An absolute path is needed because the tool runs in the test's own working directory, not in
  // the scratch folder.
  std::string Out(const std::string& name) const { return (folder_.path() / name).string(); }

  // The bytes of the symbol in a PNG file, as zbar shows them (the files are made with --eci).
  std::string Read(const std::string& name) const {
    return test_support::ZbarTextOfFile(Out(name));
  }

  test_support::ScratchFolder folder_{"pelorim-csv"};
};

TEST_F(CliCsvTest, EachRowsFileHoldsThatRowsPayload) {
  // A byte order mark, CRLF, quoted commas and quotes, a line break inside a quoted field, names
  // that would leave the folder.
  const std::string csv =
      "\xEF\xBB\xBFssid,password,auth,room\r\n"
      "Home,\"pa,ss\"\"word\",WPA,../../etc/passwd\r\n"
      "\"咖啡, 二楼\",,,a/b\\c\r\n"
      "Lab,12345678,SAE,\"line\nbreak\"\r\n"
      "Old,0123456789,wep,..\r\n";
  const test_support::Outcome run =
      Run(csv, {"--wifi", "--eci", "-o", Out("%{room}-%02d.png"), "--info"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Slashes, backslashes and line breaks become "_", and so does a dot at the start or straight
  // after a dot that was kept: ".." turns into "_." and "../.." into "_._._", so no name climbs
  // out of the folder. The number counts rows, not lines: the row after the one with the line
  // break inside is still 04.
  const std::vector<std::string> expected_names{"_._.__etc_passwd-01.png", "a_b_c-02.png",
                                                "line_break-03.png", "_.-04.png"};
  std::vector<std::string> entries = folder_.Entries();
  std::vector<std::string> expected = expected_names;
  expected.push_back("rows.csv");
  std::sort(expected.begin(), expected.end());
  // The whole folder is compared, with the input file included, so an extra file under an
  // unexpected name fails as well. The comparison goes by position, hence the sort.
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(Read(expected_names[0]), R"(WIFI:T:WPA;S:Home;P:pa\,ss\"word;;)");
  // Both the auth and the password cell are empty in this row, which makes an open network and
  // leaves out the P field.
  EXPECT_EQ(Read(expected_names[1]), R"(WIFI:T:nopass;S:咖啡\, 二楼;;)");
  EXPECT_EQ(Read(expected_names[2]), R"(WIFI:T:SAE;S:Lab;P:"12345678";;)");
  // The cell says "wep" in small letters; the payload has the type in capitals.
  EXPECT_EQ(Read(expected_names[3]), "WIFI:T:WEP;S:Old;P:0123456789;;");
  EXPECT_NE(run.err.find("{\"payload\":\"wifi\","), std::string::npos);
}

TEST_F(CliCsvTest, OptionsFillWhatTheColumnsDoNot) {
  const test_support::Outcome run =
      Run("ssid\nHome\nWork\n",
          {"--wifi", "--auth", "WPA", "--password", "12345678x", "-o", Out("w%d.png")});
  // The CSV has only an ssid column, so auth and password come from the command line for both
  // rows.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("w1.png"), "WIFI:T:WPA;S:Home;P:12345678x;;");
  EXPECT_EQ(Read("w2.png"), "WIFI:T:WPA;S:Work;P:12345678x;;");
}

TEST_F(CliCsvTest, AKindsValueServesEveryRowWithoutItsColumn) {
  const test_support::Outcome run =
      Run("body\nfirst\nsecond\n", {"--sms", "10086", "-o", Out("m%d.png")});
  // There is no sms column here, so the number given with --sms serves both rows, and only the
  // body changes.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("m1.png"), "SMSTO:10086:first");
  EXPECT_EQ(Read("m2.png"), "SMSTO:10086:second");
}

TEST_F(CliCsvTest, TakesTheTextFromATextColumnWithoutAPayload) {
  const test_support::Outcome run =
      Run("id,text\r\n7,\"https://example.org/?a=1,b=2\"\r\n8,\"第一行\n第二行\"\r\n",
          {"--eci", "-o", Out("t%{id}.png")});
  // The id column is no part of the text and serves the file name alone. The quoted cells show
  // that a comma and a line break inside quotes belong to the text.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("t7.png"), "https://example.org/?a=1,b=2");
  EXPECT_EQ(Read("t8.png"), "第一行\n第二行");
}

// --geo, --call, --sms and --mailto take their value from the column of their name; the value
// given (empty here) is the one of rows without that column.
TEST_F(CliCsvTest, EveryKindTakesItsFieldsFromColumns) {
  // One kind of payload with a CSV of a header and a single row, and the payload that row must
  // give.
  struct Kind {
    std::string option;
    std::string csv;
    std::string payload;
  };
  // The form "--geo=" passes an empty value. Written as "--geo" alone, the option would take the
  // argument after it as its value. In the EPC row nothing follows the amount, so the payload ends
  // there, without lines for the empty elements after it.
  const Kind kinds[] = {
      {"--vcard", "name,tel,email\n王小明,cell:+86 1,a@b.cn\n",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小明;;;\r\nFN:王小明\r\nTEL;TYPE=cell:+861\r\n"
       "EMAIL:a@b.cn\r\nEND:VCARD\r\n"},
      {"--mecard", "name,note\nAda Lovelace,\"a,b\"\n", "MECARD:N:Lovelace,Ada;NOTE:a\\,b;;"},
      {"--event", "summary,start,end\nx,2027-01-15T09:30Z,2027-01-15T10:00Z\n",
       "BEGIN:VEVENT\r\nSUMMARY:x\r\nDTSTART:20270115T093000Z\r\nDTEND:20270115T100000Z\r\n"
       "END:VEVENT\r\n"},
      {"--geo=", "geo\n\"1.5,-2\"\n", "geo:1.5,-2"},
      {"--call=", "call\n+1 555 0100\n", "tel:+15550100"},
      {"--sms=", "sms,body\n10086,hi\n", "SMSTO:10086:hi"},
      {"--mailto=", "mailto,subject\na@b.cn,x y\n", "mailto:a@b.cn?subject=x%20y"},
      {"--epc", "name,iban,amount\nA,BE71096123456769,1.5\n",
       "BCD\n002\n1\nSCT\n\nA\nBE71096123456769\nEUR1.5"},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.option);
    const test_support::Outcome run = Run(kind.csv, {kind.option, "--eci", "-o", Out("k%d.png")});
    // Each kind writes k1.png over the one before it. Stopping at a failed run keeps the check
    // below from reading the picture of an earlier kind.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read("k1.png"), kind.payload);
  }
}

TEST_F(CliCsvTest, BadRowsAreNamedByLineAndColumnAndTheOthersMade) {
  const std::string csv =
      "ssid,password\n"
      "Good,password\n"
      "TooMany,12345678,extra\n"
      ",12345678\n"
      "Short,1234\n"
      "Fine,abcdefgh\n";
  const test_support::Outcome run = Run(csv, {"--wifi", "-o", Out("r%d.png")});
  // One bad row is enough for exit status 2, even though the good rows are made.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("line 3: 3 fields, but the header has 2 columns"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("line 4: column 'ssid': missing"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("line 5: column 'password': 4 characters"), std::string::npos) << run.err;
  EXPECT_EQ(Read("r1.png"), "WIFI:T:WPA;S:Good;P:password;;");
  // The last row keeps number 5, as the failed rows use up their numbers.
  EXPECT_EQ(Read("r5.png"), "WIFI:T:WPA;S:Fine;P:abcdefgh;;");
  EXPECT_FALSE(fs::exists(Out("r2.png")));
  EXPECT_FALSE(fs::exists(Out("r3.png")));
  EXPECT_FALSE(fs::exists(Out("r4.png")));
}

TEST_F(CliCsvTest, UnbalancedQuotesStopAtTheLineTheyStart) {
  const test_support::Outcome run =
      Run("text\nfirst\n\"open\nstill open\n", {"-o", Out("q%d.png")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("line 3, field 1: a quoted field that starts on this line is not closed"),
            std::string::npos)
      << run.err;
  // The row before the open quote was complete, so its picture is made.
  EXPECT_EQ(Read("q1.png"), "first");
  EXPECT_FALSE(fs::exists(Out("q2.png")));
  // A quote in the middle of an unquoted field is refused, not taken as a character of the text.
  const test_support::Outcome stray = Run("text\na\"b\n", {"-o", Out("s%d.png")});
  EXPECT_EQ(stray.status, 2);
  EXPECT_NE(stray.err.find("line 2, field 1: a quote inside a field"), std::string::npos)
      << stray.err;
  // After a closing quote only a separator or the end of the line may follow, so the b is refused.
  const test_support::Outcome after = Run("text\n\"a\"b\n", {"-o", Out("a%d.png")});
  EXPECT_EQ(after.status, 2);
  EXPECT_NE(after.err.find("line 2, field 1: text after the closing quote"), std::string::npos)
      << after.err;
}

TEST_F(CliCsvTest, AMissingColumnIsNamedAndNothingMade) {
  // A header that lacks something the options need, or names a column twice, with the message
  // expected for it.
  struct Missing {
    std::vector<std::string> arguments;
    std::string csv;
    std::string message;
  };
  const Missing cases[] = {
      {{"--wifi", "-o", Out("m%d.png")},
       "password,auth\nx,WPA\n",
       "line 1: no column 'ssid' (the header has password, auth)"},
      {{"-o", Out("m%d.png")}, "ssid\nx\n", "line 1: no column 'text' (the header has ssid)"},
      {{"--epc", "-o", Out("m%d.png")}, "name\nx\n", "line 1: no column 'iban'"},
      {{"-o", Out("m%{name}.png")}, "text\nx\n", "line 1: no column 'name' for %{name}"},
      {{"-o", Out("m%d.png")}, "text,text\nx,y\n", "line 1: the column 'text' is named twice"},
      {{"-o", Out("m%d.png")}, "", "the CSV input is empty"},
  };
  for (const Missing& c : cases) {
    SCOPED_TRACE(c.message);
    const test_support::Outcome run = Run(c.csv, c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Only the input is left in the folder, so the header is checked before a row is drawn. The
    // folder is shared by the whole loop, so a file left by an earlier case would fail here too.
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"rows.csv"});
  }
}

TEST_F(CliCsvTest, TwoRowsOfOneFileNameAreRefused) {
  const test_support::Outcome run = Run("text,n\na,x\nb,x\n", {"-o", Out("%{n}.png")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("line 3: the file name"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("was written for line 2 already"), std::string::npos) << run.err;
  // The second row is refused without touching the file of the first, which still reads "a".
  EXPECT_EQ(Read("x.png"), "a");
}

TEST(CliCsv, ReadsStandardInput) {
  // The second argument of RunInProcess is the standard input, and "-" tells the tool to read it.
  // The value comes from the geo column, as --geo= is empty.
  const test_support::Outcome run =
      RunInProcess({"--batch", "--csv", "--geo=", "-t", "txt", "-"}, "geo\r\n\"1,2\"\r\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<Picture> picture = PictureOfTxt(run.out);
  ASSERT_TRUE(picture.has_value());
  const test_support::Decoded decoded = test_support::DecodeQr(*picture);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.text, "geo:1,2");
}

TEST_F(CliCsvTest, WritesTheTextTypesToStandardOutputInOrder) {
  const test_support::Outcome run = Run("text\none\ntwo\n", {"-t", "txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Each symbol ends with its own line break and a blank line separates the two, so the first pair
  // of line breaks marks the border.
  const std::size_t gap = run.out.find("\n\n");
  ASSERT_NE(gap, std::string::npos);
  // gap + 1 keeps the line break that ends the first symbol, and gap + 2 skips the blank line to
  // the start of the second.
  for (const auto& [txt, text] :
       {std::pair{run.out.substr(0, gap + 1), "one"}, std::pair{run.out.substr(gap + 2), "two"}}) {
    const std::optional<Picture> picture = PictureOfTxt(txt);
    ASSERT_TRUE(picture.has_value());
    const test_support::Decoded decoded = test_support::DecodeQr(*picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.text, text);
  }
}

}  // namespace
}  // namespace pelorim
