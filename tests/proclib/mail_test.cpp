// Mail through the runtime's mail module with Simple MAPI result codes.

#include <filesystem>

#include "kernotest.h"
#include "platform/sys/files.h"
#include "proclib/syssvc/mail.h"

namespace {

namespace mail = platform::sys::mail;
using platform::Value;

class Mail : public kernotest::KernoTest {
 protected:
  void TearDown() override {
    // Mail settings outlive a test, so the route is reset before the base class removes the rest.
    mail::configure({});
    KernoTest::TearDown();
  }
};

TEST_F(Mail, MessageStructure) {
  // NIL and an empty array must both give a message without attachments.
  auto none = kerno::mailMessage("Tárgy", "Szöveg", "Feladó", "a@x.hu", "Címzett", "b@y.hu", Value());
  EXPECT_TRUE(none.files.empty());
  EXPECT_EQ(none.originator.recipClass, mail::MAPI_ORIG);
  EXPECT_EQ(none.originator.address, "a@x.hu");
  ASSERT_EQ(none.recipients.size(), 1u);
  EXPECT_EQ(none.recipients[0].recipClass, mail::MAPI_TO);
  EXPECT_EQ(none.recipients[0].name, "Címzett");
  EXPECT_TRUE(kerno::mailMessage("", "", "", "", "", "", Value::array()).files.empty());

  auto two = kerno::mailMessage("s", "t", "", "", "", "b@y.hu", Value::array({Value("/tmp/1.pdf"), Value("/tmp/2.pdf")}));
  ASSERT_EQ(two.files.size(), 2u);
  EXPECT_EQ(two.files[0].pathName, "/tmp/1.pdf");
  EXPECT_EQ(two.files[1].pathName, "/tmp/2.pdf");
  // In Simple MAPI, position -1 means the attachment is not placed at a character of the message
  // text.
  EXPECT_EQ(two.files[0].position, -1);
  EXPECT_EQ(two.files[1].position, -1);
}

TEST_F(Mail, SendsThroughTheConfiguredRoute) {
  mail::Settings s;
  s.route = "outbox";
  s.outbox = dir.path() + "out/";
  // The outbox folder is made before the route is configured and used.
  std::filesystem::create_directory(s.outbox);
  mail::configure(s);
  dir.write("szamla.txt", "számla");
  // Starting at -1 shows that MAIL really wrote the 0 expected below.
  int result = -1;
  kerno::MAIL("Számla", "Mellékelve.", "Iroda", "iroda@example.hu", "Ügyfél", "ugyfel@example.hu",
              Value::array({Value(dir.path() + "szamla.txt")}), result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_TRUE(std::filesystem::exists(mail::lastOutboxFile()));
}

TEST_F(Mail, FailureIsShownAndReturned) {
  mail::configure({});  // no route: the log-on fails
  // Taken before the call, to prove that a failed send leaves the working directory unchanged.
  const std::string before = platform::sys::currentDirectory();
  int result = -1;
  // MAIL returns NIL, so the outcome travels through the last argument, passed by reference.
  EXPECT_TRUE(kerno::MAIL("s", "t", "", "", "", "b@y.hu", Value(), result).isNil());
  EXPECT_EQ(result, mail::LoginFailure);
  ASSERT_EQ(boxes->shown.size(), 1u);
  // The box gives the number and then its name on a line of its own, with a carriage return after
  // both.
  EXPECT_EQ(boxes->shown[0].text, "Levélküldési (MAIL-API) hiba: 3\rMAPI_E_LOGON_FAILURE\r");
  EXPECT_EQ(platform::sys::currentDirectory(), before);
}

// A plain TEST without the fixture: the name lookup is checked without starting the library.
TEST(MapiError, Names) {
  EXPECT_EQ(kerno::MAPIERROR(0), "SUCCESS_SUCCESS");
  // A negative code reads as success, while 7, a gap among the codes, and 27, just past the
  // highest one tested, give an empty name.
  EXPECT_EQ(kerno::MAPIERROR(-4), "SUCCESS_SUCCESS");
  EXPECT_EQ(kerno::MAPIERROR(1), "MAPI_USER_ABORT");
  EXPECT_EQ(kerno::MAPIERROR(2), "MAPI_E_FAILURE");
  EXPECT_EQ(kerno::MAPIERROR(6), "MAPI_E_ACCESS_DENIED");
  EXPECT_EQ(kerno::MAPIERROR(8), "MAPI_E_TOO_MANY_SESSIONS");
  EXPECT_EQ(kerno::MAPIERROR(26), "MAPI_E_NOT_SUPPORTED");
  EXPECT_EQ(kerno::MAPIERROR(7), "");
  EXPECT_EQ(kerno::MAPIERROR(27), "");
}

TEST(SystemWrappers, RefusedHonestly) {
  // The two calls report failure in opposite ways: MCI returns a non-zero error code, while
  // ExitWindowsEx returns zero.
  EXPECT_NE(kerno::MCISENDSTRINGA("play x.wav"), 0u);
  EXPECT_EQ(kerno::EXITWINDOWSEX(0, 0), 0);
}

}  // namespace
