#include "proclib/table/otherwait.h"

#include "platform/core/value.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/progend.h"

namespace kerno::detail {

void OtherWorkstationWait::waited(int hundredths) {
  waited_ += hundredths;
  if (waited_ < (nextBox_ == 0 ? kFirstWaitBox : nextBox_)) return;
  nextBox_ = waited_ + kNextWaitBox;
  const std::string text = what_ + ", a program vár, amíg felszabadul (eddig " + std::to_string(waited_ / 100) +
                           " másodperce).\r\rHa a másik munkaállomáson befejezik vele a munkát, a program magától "
                           "folytatja. Ha nem akar tovább várni, a Kilépés a programot befejezi.";
  const platform::Value buttons = platform::Value::array({platform::Value("&Tovább várok"), platform::Value("&Kilépés")});
  if (VALASZ(text, buttons, std::string("Várakozás egy másik munkaállomásra"), platform::Value(1)) == 2)
    endProgram(what_ + ": a várakozást a felhasználó feladta.");
}

}  // namespace kerno::detail
