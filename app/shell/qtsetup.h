#pragma once
// The program's Qt set-up, made once before the main window: the font, the program's name
// (the title of a window that brings none of its own) and Qt's own texts (the file dialog,
// standard buttons) in Hungarian.

class QApplication;
class QTranslator;

namespace dorvanw::shell {

inline constexpr const char* kProgramTitle = "DorvanW";

void setUpQt(QApplication& application);

// Qt's Hungarian texts as setUpQt installed them; nullptr when the translations are not
// installed on this machine (Qt's English texts stay then).
QTranslator* qtTranslations();

}  // namespace dorvanw::shell
