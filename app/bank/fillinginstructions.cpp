/*
 * Holds the fixed wording of the instructions page as a table of drawing items and turns that
 * table into print calls. OTPSZERUTM walks kItems from top to bottom, and the kind of an item
 * picks the font, line feed or wrapping used for it. The AuthorizationRun carries the state
 * between calls: elso_utm tells whether the fragment has still to be recorded, filutm is what it
 * is started with, and instructionsEndFont keeps the preview's ut_fova from its end. Later calls
 * in the same run therefore only begin a page.
 */
#include "app/bank/fillinginstructions.h"

#include <string>

#include "proclib/preview/mypreview.h"

namespace dorvanw::bank {

namespace {

// One step of the page. The rows of kItems fill the members by position, so kind, x and text have
// to stay in this order. A blank line is an item of its own and not a property of the heading that
// follows it.
struct Item {
  // The kinds differ only in how the switch in OTPSZERUTM treats them. Feed and BoldFeed use
  // neither x nor text, which is why their rows hold 0 and an empty text. A kind added here
  // without a case there would draw nothing.
  enum Kind { Title, Feed, BoldFeed, MainHeading, Heading, Paragraph };
  Kind kind;
  // Where the text starts: 200 for the title, the headings and the paragraphs directly below a
  // main heading or the title, 250 for the indented paragraphs under a numbered heading. For a
  // Paragraph it also selects the wrapping measure.
  double x;
  // Points at a string literal, so an item owns nothing and there is nothing to free.
  const char* text;
};

// The page in drawing order; the texts keep their double blanks and hyphenation.
const Item kItems[] = {
    {Item::Title, 200, "KITÖLTÉSI UTASÍTÁS"},
    {Item::Feed, 0, ""},
    {Item::Paragraph, 200, "FELHATALMAZÁS CSOPORTOS BESZEDÉSI MEGBÍZÁS TELJESÍTÉSÉRE című nyomtatvány kitöltésével a bankszámlatulajdonos felhatalmazza számlavezető bankját, hogy az általa megadott adatok alapján, a megjelölt bankszámláról fizetéseket teljesítsen."},
    {Item::Paragraph, 200, "A nyomtatvány kitöltésével felhatalmazási megbízás kezdeményezhető, valamint létező megbízás módosítható, vagy megszüntethető."},
    {Item::BoldFeed, 0, ""},
    {Item::MainHeading, 200, "I. Felhatalmazási megbízás kezdeményezése"},
    {Item::Paragraph, 200, "A felhatalmazási megbízást adó bankszámlatulajdonosnak az 1-től 5-ig terjedő számozással jelölt adatcsoportokat kell kitölteni a rendelkezésére álló számlán szereplő adatok fel-használásával írógéppel, vagy nyomtatott betűkkel. Az adatokat az előre megrajzolt négyzetekbe kell beírni, figyelembe véve a négyzetek számát."},
    {Item::Heading, 200, "1.    Bankszámlatulajdonos adatai"},
    {Item::Paragraph, 250, "Kitöltendő a \"Bankszámlatulajdonos neve\" maximum 32 jel hosszúságban és a terhelendő \"Bankszámla száma\" 2-szer 8, vagy 3-szor 8 számjegy hosszan. Amennyiben a teljes név meghaladná a 32 jelet, akkor rövidíteni szükséges a bankszámlaszerződéssel összhangban."},
    {Item::Heading, 200, "2.    Jogosult adatai"},
    {Item::Paragraph, 250, "A \"Jogosult (közszolgáltató, díjbeszedő, biztosító, eladó, stb.) neve\" mezőben annak a - csoportos beszedési rendszerhez csatlakozó - szervezetnek a nevét kell szerepeltetni maximum 32 jel hosszúságban, amely a felhatalmazással jogot szerez arra, hogy a vonatkozó szolgáltatásból eredő követelését érvényesítse, a bankszámla-tulajdonos számlájával szemben követeléssel éljen."},
    {Item::Paragraph, 250, "A \"Jogosult azonosítója\" mezőbe azt a jelsorozatot kell beírni, amely a bankszámlatulajdonosnak, vagy fogyasztónak kiküldött számlán, értesítőn, vagy szerződésen azonos felirattal szerepel. (Forduljon az ügyintézőhöz, ha ilyen adat nem található a számlán!) A megbízás elfogadásáról, az első terhelés esedékességéről a jogosult tájékoztatja a fogyasztót."},
    {Item::Heading, 200, "3.   Fogyasztó adatai"},
    {Item::Paragraph, 250, "A \"Fogyasztó (előfizető, biztosított, vásárló, stb.) neve\" rovat akkor töltendő ki, ha a bankszámlatulajdonos és a fogyasztó nem ugyanaz a személy. Ebben az esetben maximum 32 jel hosszan kell megadni annak a személynek a nevét, akinek a tartozását a bankszámlatulajdonos kívánja kiegyenlíteni."},
    {Item::Paragraph, 250, "A \"Fogyasztó címe\" mező pontos kitöltése kötelező. Itt kell megadni a Bankszámlatulajdonos pontos címét. Amennyiben a teljes cím megadásához nem áll rendelkezésre elegendő hely, úgy ésszerű rövidítések alkalmazandók."},
    {Item::Paragraph, 250, "A \"Fogyasztó (vagy szerződés) azonosítója a jogosultnál\" mezőbe azt a jelsorozatot kell beírni, amely a bankszámlatulajdonosnak, vagy fogyasztónak kiküldött számlán azonos felirattal szerepel. (Forduljon az ügyintézőhöz, ha ilyen adat nem található a számlán!)"},
    {Item::Heading, 200, "4.   Teljesítés adatai"},
    {Item::Paragraph, 250, "Az \"Érvényesség kezdete:\" szöveget követő négyzetekbe számmal (év, hó, nap formában) kell jelezni, hogy mikortól, illetve a \"vége:\" szöveget követő négyzetekben azt, hogy meddig érvényes a felhatalmazási megbízás. Amennyiben a felhatalmazási megbízás visszavonásig érvényes, akkor a \"vége:\" mezőt követő négyzetek áthúzásával kell ezt jelezni. Az \"Érvényesség kezdete\" azt jelenti, hogy a kötelezett ettől a dátumtól biztosítja a jogosult számára azt a lehetőséget, hogy a számláját beszedéssel megterhelje."},
    {Item::Paragraph, 250, "A \"Teljesítés felső értékhatára:\"  szöveget követő négyzetek kitöltésével adható meg (forintban) az a maximális összeghatár, amelyet  a bank a kötelezett számlájáról átutalhat a jogosultnak. Ezt az értéket szövegesen is ki kell írni. Amennyiben a beszedni kívánt összeg ezt a limitet meghaladja, úgy a számlavezető banknak kötelessége a teljesítést megtagadni. A négyzetek áthúzásával kell jelölni, ha nem kívánnak felső értékhatárt megadni."},
    {Item::Heading, 200, "5.   Megbízás jellege"},
    {Item::Paragraph, 250, "Új felhatalmazási megbízás megadásakor az \"Eredeti megbízás\" szöveget követő négyzetbe \"X\" jelet kell írni. "},
    {Item::Heading, 200, "6.   Nyilatkozat"},
    {Item::Paragraph, 250, "A felhatalmazás csak akkor érvényes, ha a felhatalmazó a Nyilatkozatot kitölti, aláírásával hitelesíti és a kitöltött bizonylaton szerepel az átvétel dátuma, valamint az átvevő  hivatalos aláírása."},
    {Item::Feed, 0, ""},
    {Item::MainHeading, 200, "II. Meglévő felhatalmazási megbízás módosítása"},
    {Item::Paragraph, 200, "Felhatalmazás módosítása csak a számlavezető banknál nyújtható be, érvényes felhatalmazási megbízás birtokában, ha a bankszámlatulajdonos változtatni kívánja az eredeti felhatalmazás alkalmával, a \"Teljesítés adatai\"-négyszögben megadott  felhatalmazás érvényességét, vagy módosítani akarja a teljesítés felső értékhatárát, esetleg mindkettőt. A FELHATALMAZÁS  CSOPORTOS BESZEDÉSI MEGBÍZÁS TELJESÍTÉSÉRE nyomtatvány első három adatcsoportját módosítás esetén is az új megbízásnál leírtak szerint, azzal megegyező módon kell kitölteni. A bizonylat egyéb adatai csak megszüntetéssel és újabb nyomtatvány kitöltésével változtathatók."},
    {Item::Heading, 200, "4.   Teljesítés adatai"},
    {Item::Paragraph, 250, "A felhatalmazás érvényességének változtatása esetén az \"Érvényesség kezdete:\" után található négyzetekbe a módosítás érvénybelépésének dátumát, a \"vége:\" után található négyzetekbe pedig vagy egy konkrét (az érvénybelépésnél nagyobb) dátumot kell beírni, ha azt akarja a bankszámlatulajdonos, hogy a felhatalmazás egy megadott dátumig maradjon érvényben, vagy át kell húzni, ha azt szeretné, hogy visszavonásig legyen érvényes."},
    {Item::Paragraph, 250, "A \"Teljesítés felső értékhatára:\" mező módosítása esetén az értéket számmal is és betűvel is meg kell adni. A négyzetek áthúzásával kell jelölni azt, ha valaki nem kíván felső értékhatárt megadni. A módosítás az \"Érvényesség kezdete:\" után megadott dátumtól lép életbe és a \"vége:\" mezőben szereplő dátumot követően a felhatalmazási megbízás megszűnik, ha újabb módosítás nem érkezik. Amennyiben a \"vége:\" utáni négyzetekben nem egy konkrét dátumot adnak meg, hanem áthúzzák a mezőt, akkor ez azt jelenti, hogy a limit a felhatalmazási megbízás visszavonásáig, illetve egy újabb módosításig érvényes. A módosítás érvénybe lépésének dátuma nem lehet korábbi az eredeti új megbízás érvényességi dátumánál."},
    {Item::Heading, 200, "5.   Megbízás jellege"},
    {Item::Paragraph, 250, "A meglévő megbízás módosítását a számlavezető bank csak akkor fogadja be, ha a bankszámlatulajdonos a \"Módosítás\" után található a.), vagy b.), vagy c.) pontot követő négyzetek valamelyikébe \"X\" jelet ír."},
    {Item::Heading, 200, "6.   Lásd I./ 6. pont."},
    {Item::Feed, 0, ""},
    {Item::MainHeading, 200, "III. Meglévő felhatalmazási megbízás megszüntetése"},
    {Item::Paragraph, 200, "Felhatalmazás megszüntetése a kitöltött bizonylat számlavezető bankhoz történő eljuttatásával kezdeményezhető. Megszüntetés esetén az első három adatcsoportban az új megbízásnál megadott értékeket kell szerepeltetni. Ezt követően a 4. és 5. adatcsoport mezői az alábbiak szerint töltendők ki:"},
    {Item::Heading, 200, "4.   Teljesítés adatai"},
    {Item::Paragraph, 250, "Az \"Érvényesség kezdete:\" szöveg után található négyzetekbe azt a dátumot kell beírni (év, hó, nap formában), amikortól kezdve a bankszámlatulajdonos már nem kívánja a jogosulttól érkező számlákat a bankszámlájáról történő beszedés alapján kiegyenlíteni."},
    {Item::Heading, 200, "5.   Megbízás jellege"},
    {Item::Paragraph, 250, "A \"Megszüntetést\" követő négyzetbe \"X\" jelet kell írni."},
    {Item::Heading, 200, "6.   Lásd I./ 6. pont."},
};

}  // namespace

// Needs run.ops to be set, as it is dereferenced without a test, and elso_utm to be true when the
// run starts. The first call records the fragment; a second one goes through fejlec() and returns,
// leaving the fragment, balmargo and instructionsEndFont untouched.
void OTPSZERUTM(AuthorizationRun& run) {
  kerno::MyPreview& o = *run.ops;
  // Comes before the elso_utm test because repeated pages need it too, and before startFragment so
  // that the start of the page does not become part of the recorded fragment.
  o.fejlec();
  if (!run.elso_utm) return;
  // What is printed from here to blockend() belongs to the fragment and is repeated wherever the
  // caller places it, so nothing that differs from page to page may be printed in between.
  startFragment(run, run.filutm);
  run.elso_utm = false;
  // The x values of the items are meant for a margin of 0. The earlier margin is not put back, so
  // the caller finds balmargo at 0 after the recording call.
  o.balmargo = 0;
  // No item carries a vertical position, so the order of the table alone decides what stands below
  // what.
  for (const Item& i : kItems) {
    switch (i.kind) {
      case Item::Title:
        // The title also passes the bounds 200 and max_xpos - 200, which keep the same distance
        // from both sides: with a max_xpos of 2000 they would be 200 and 1800.
        o.print(i.text, i.x, std::nullopt, run.ftsb, 200, o.max_xpos - 200);
        break;
      case Item::Feed:
        o.lf();
        break;
      case Item::BoldFeed:
        // The bold font is selected before the feed, so the feed is made with that font current. A
        // plain Feed leaves the font as the item before it left it.
        o.setfont(run.ftsb);
        o.lf();
        break;
      case Item::MainHeading:
        // The last argument, 20, is all that sets a main heading apart from a numbered one; both
        // use the bold font.
        o.print(i.text, i.x, std::nullopt, run.ftsb, 20);
        break;
      case Item::Heading:
        o.print(i.text, i.x, std::nullopt, run.ftsb);
        break;
      case Item::Paragraph:
        // Start and measure add up to 1900 in both cases, 200 + 1700 and 250 + 1650, so an
        // indented paragraph gives up on its measure the 50 it gains on the left. A paragraph with
        // any other x would also get 1650. The comparison is exact because both values are whole
        // numbers.
        printWrapped(o, i.text, i.x, i.x == 200 ? 1700 : 1650, run.fts);
        break;
    }
  }
  // Read after the last item and before blockend(), so it is the state the items left behind.
  // Pages that reuse the fragment run none of the print calls above and have only this saved value
  // to go by.
  run.instructionsEndFont = o.ut_fova;
  o.blockend();
}

}  // namespace dorvanw::bank
