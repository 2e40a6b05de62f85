#pragma once
// The lines of a bank's answer to a debit file, position by position, as the bank sends
// them: the OTP return (header, items, trailer) and the giro return's item line.

#include <string>

#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace apptest {

namespace returnlines {
inline std::string pad(const std::string& s, long n) { return platform::PADR(platform::LEFT(s, n), n); }
inline std::string sp(int n) { return std::string(n, ' '); }
inline std::string zero(double v, int n) { return platform::STRZERO(v, n); }
}  // namespace returnlines

// A return item as the OTP bank sends it back.
inline std::string otpReturnItem(int serial, double amount, const std::string& payer, const std::string& account,
                                 const std::string& name, char result, const std::string& reason,
                                 long nameWidth = 32) {
  using namespace returnlines;
  return "88000" + zero(serial, 7) + zero(amount, 14) + "000" + "HUF " + sp(9) + pad(platform::LEFT(payer, 20), 20) +
         pad(account, 24) + pad(name, nameWidth) + sp(8) + std::string(1, result) + reason + sp(21) +
         pad(platform::SUBSTR(payer, 21, 4), 4) + sp(24);
}
inline std::string otpReturnHeader(const std::string& date) {
  using namespace returnlines;
  return pad("80102OIBA", 57) + date + sp(113);
}
inline std::string otpReturnTrailer(int count, double total) {
  using namespace returnlines;
  return pad("88888OIBA", 21) + "20260515" + sp(20) + zero(count, 7) + zero(total, 14) + sp(108);
}
// An OTP return of two items of 500 that no debit file sent: enough for a take-over to
// write and be broken off.
inline std::string otpReturnOfTwoStrayItems() {
  const auto item = [](const char* serial) {
    return "88000" + std::string(serial) + "00000000000500" + std::string(100, ' ') + "100" + std::string(49, ' ');
  };
  return platform::PADR("80102OIBA", 57) + "20260520" + "\r\n" + item("0000001") + "\r\n" + item("0000002") + "\r\n" +
         platform::PADR("88888OIBA", 21) + "20260515" + std::string(20, ' ') + "0000002" + "00000000001000\r\n";
}
inline std::string giroReturnLine(int serial, double amount, const std::string& result, const std::string& date,
                                  const std::string& code) {
  using namespace returnlines;
  return "02" + zero(serial, 6) + zero(amount, 10) + sp(8) + result + date + sp(66) + pad(code, 24);
}

}  // namespace apptest
