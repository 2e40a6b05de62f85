#include <QtGui/QImage>
#include <QtWidgets/QTreeWidget>

#include "gui_fixture.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/keys.h"
#include "platform/gui/multicell.h"
#include "platform/gui/qtconv.h"
#include "platform/gui/resources.h"
#include "platform/gui/treeview.h"

using namespace platform;
using namespace platform::gui;

namespace {

std::string captionOf(const Value& v) {
  auto item = std::dynamic_pointer_cast<VygTreeViewItem>(v.kind() == Kind::Object ? v.object() : nullptr);
  return item ? item->caption() : "?";
}

QImage iconImage(const VygTreeViewItem& i) { return i.qtItem()->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }
QImage bitmapImage(int n) { return resourceBitmap(n).toImage().convertToFormat(QImage::Format_ARGB32); }

}  // namespace

class TreeTest : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    d = dialog({400, 400});
    tree = std::make_shared<VygTreeView>(d->drawingArea(), nullptr, Point{10, 10}, Size{250, 300});
    // Items made before the tree exists take effect when it is created.
    auto root = tree->rootItem();
    a = root->addItem("Alma", 201, 203, 202);
    a->addItem("Alma 1", 203);
    a->addItem("Alma 2", 203);
    b = root->addItem("Banán", 201, 203, 202);
    b->addItem("Banán 1", 203);
    tree->create();
    for (int code : {ev::TreeItemMarked, ev::TreeItemSelected, ev::TreeItemExpanded, ev::TreeItemCollapsed}) {
      SetAppEvent(code, Value::block([this, code](const Args& x) {
        log.push_back({code, captionOf(x[0])});
        return Value();
      }));
    }
    tree->setData(a);
    tree->setInputFocus();
    harness::runUntilIdle();
    log.clear();
  }
  void TearDown() override {
    for (int code : {ev::TreeItemMarked, ev::TreeItemSelected, ev::TreeItemExpanded, ev::TreeItemCollapsed})
      SetAppEvent(code, Value());
    Gui::TearDown();
  }
  std::shared_ptr<VygDialog> d;
  std::shared_ptr<VygTreeView> tree;
  TreeItemPtr a, b;
  std::vector<std::pair<int, std::string>> log;
  int treeOf() const { return static_cast<QTreeWidget*>(tree->widget())->topLevelItemCount(); }
};

TEST_F(TreeTest, KeysExpandCollapseAndSelectThroughTheQueue) {
  struct Step {
    int key;
    std::vector<std::pair<int, std::string>> events;
    std::string marked;
  };
  const std::vector<Step> steps = {
      {key::Right, {{ev::TreeItemExpanded, "Alma"}}, "Alma"},
      {key::Down, {{ev::TreeItemMarked, "Alma 1"}}, "Alma 1"},
      {key::Down, {{ev::TreeItemMarked, "Alma 2"}}, "Alma 2"},
      {key::Down, {{ev::TreeItemMarked, "Banán"}}, "Banán"},
      {key::Enter, {{ev::TreeItemSelected, "Banán"}}, "Banán"},
      {key::Up, {{ev::TreeItemMarked, "Alma 2"}}, "Alma 2"},
      {key::Left, {{ev::TreeItemMarked, "Alma"}}, "Alma"},  // a child: Left goes to the parent
      {key::Left, {{ev::TreeItemCollapsed, "Alma"}}, "Alma"},
      {key::Down, {{ev::TreeItemMarked, "Banán"}}, "Banán"},
  };
  for (const Step& s : steps) {
    log.clear();
    harness::postKey(s.key);
    harness::runUntilIdle();
    EXPECT_EQ(log, s.events) << "key " << s.key;
    ASSERT_TRUE(tree->getData());
    EXPECT_EQ(tree->getData()->caption(), s.marked);
  }
  EXPECT_FALSE(a->IsExpanded());

  // The pictures follow the state: marked, expanded, plain.
  EXPECT_EQ(iconImage(*b), bitmapImage(203));
  EXPECT_EQ(iconImage(*a), bitmapImage(201));
  a->expand(true);
  EXPECT_EQ(iconImage(*a), bitmapImage(202));
  harness::runUntilIdle();
  EXPECT_EQ(log.back(), (std::pair<int, std::string>{ev::TreeItemExpanded, "Alma"}));

  // Mouse: a click marks the item under it; positions and rectangles agree.
  const Value r = tree->itemRect(a->GetChildItems()[1]);
  ASSERT_EQ(r.items().size(), 4u);
  const Point mid{r.items()[0].num() + 5, (r.items()[1].num() + r.items()[3].num()) / 2};
  EXPECT_EQ(tree->ItemFromPos(mid), a->GetChildItems()[1]);
  log.clear();
  harness::click(*tree, mid);
  harness::runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::pair<int, std::string>>{{ev::TreeItemMarked, "Alma 2"}}));
  EXPECT_EQ(tree->getNextItem(a->GetChildItems()[1]), b);
}

TEST_F(TreeTest, DetachedItemsKeepTheirSettingsAndCyclesAreRefused) {
  a->expand(true);
  const auto alma1 = a->GetChildItems()[0];
  alma1->cargo = Value("saját");
  alma1->addItem("mély", 203);

  // Detaching: the object and its subtree survive, out of the tree.
  ASSERT_TRUE(tree->rootItem()->delItem(a));
  EXPECT_FALSE(a->tree());
  EXPECT_FALSE(a->GetParentItem());
  EXPECT_EQ(treeOf(), 1);
  EXPECT_FALSE(tree->rootItem()->delItem(a));  // not a child any more

  // Re-attaching below another item: settings, children and expansion come back.
  ASSERT_TRUE(b->addItem(a));
  EXPECT_EQ(a->GetParentItem(), b);
  ASSERT_TRUE(a->qtItem());
  EXPECT_TRUE(a->IsExpanded());
  EXPECT_EQ(a->qtItem()->childCount(), 2);
  EXPECT_EQ(alma1->cargo.text(), "saját");
  EXPECT_EQ(alma1->GetChildItems()[0]->caption(), "mély");
  EXPECT_EQ(iconImage(*alma1->GetChildItems()[0]), bitmapImage(203));

  // Moving within one parent: insItem(NIL) puts it first.
  ASSERT_TRUE(b->insItem(nullptr, a));
  EXPECT_EQ(b->GetChildItems().front(), a);
  EXPECT_EQ(b->qtItem()->child(0), a->qtItem());

  // An item can not go below itself or its descendants; nothing changes.
  EXPECT_FALSE(alma1->addItem(a));
  EXPECT_FALSE(a->addItem(a));
  EXPECT_EQ(a->GetParentItem(), b);

  // The snapshot does not follow later changes; delTree empties the tree.
  const auto snapshot = b->GetChildItems();
  tree->delTree();
  EXPECT_EQ(snapshot.size(), 2u);
  EXPECT_EQ(treeOf(), 0);
  EXPECT_FALSE(tree->getData());
}

TEST_F(Gui, MultiCellGroupMarksCellsAndColoursThem) {
  auto d = dialog({400, 300});
  auto g = std::make_shared<VygMultiCellGroup>(d->drawingArea(), nullptr, Point{10, 10}, Size{210, 60});
  g->maxrow = 3;
  g->maxcol = 7;
  g->create();
  for (int c = 1; c <= 7; ++c) {
    g->setColWidth(c, 30);
    g->setAlignment(c, 5);
  }
  EXPECT_TRUE(g->setCell(2, 3, "15"));
  EXPECT_EQ(g->getCell(2, 3), "15");
  EXPECT_FALSE(g->setCell(4, 1, "x"));  // outside the grid: refused, no growth
  EXPECT_FALSE(g->setCell(1, 0, "x"));
  EXPECT_EQ(g->getCell(4, 1), "");
  EXPECT_TRUE(g->setCellColor(3, 7, 1, 3));  // black on red
  harness::runUntilIdle();
  const QImage img = g->widget()->grab().toImage();
  EXPECT_EQ(img.pixelColor(6 * 30 + 3, 2 * 20 + 3), qtColor(3));

  Value marked, rb;
  g->on.itemMarked = [&](const Args& a) { marked = a[0]; return Value(); };
  g->on.rbClick = [&](const Args& a) { rb = a[0]; return Value(); };
  // Cells count rows from the top; the point is lower-left based: row 2 is y 20..39 from the top.
  harness::click(*g, {75, 60 - 1 - 25});
  harness::click(*g, {5, 5}, 2);
  harness::runUntilIdle();
  ASSERT_EQ(marked.kind(), Kind::Array);
  EXPECT_EQ(marked.items()[0].num(), 2);
  EXPECT_EQ(marked.items()[1].num(), 3);
  EXPECT_EQ(g->marked(), (std::pair{2, 3}));
  ASSERT_EQ(rb.kind(), Kind::Array);
  EXPECT_EQ(rb.items()[0].num(), 5);
  EXPECT_EQ(rb.items()[1].num(), 5);
}

TEST_F(Gui, BitmapsAndPointersByResourceNumber) {
  struct Case { int id; int w, h; };
  for (const Case& c : std::vector<Case>{{201, 16, 16}, {202, 16, 16}, {203, 16, 16}, {2005, 16, 16}, {2006, 16, 16},
                                         {2038, 16, 16}, {2001, 16, 16}, {2087, 16, 16}, {2004, 637, 389},
                                         {9998, 236, 107}, {9999, 48, 48}, {12345, 0, 0}, {2409, 0, 0}}) {
    const QPixmap pm = resourceBitmap(c.id);
    EXPECT_EQ(pm.width(), c.w) << c.id;
    EXPECT_EQ(pm.height(), c.h) << c.id;
  }
  EXPECT_EQ(resourceBitmap(9998).depth(), 1);
  EXPECT_NE(bitmapImage(201), bitmapImage(202));
  // A module's own numbers come only from that module.
  EXPECT_TRUE(resourceBitmap(201, "other.dll").isNull());

  // Bitmap objects: by number, from a file, through the PNG buffer and back; a buffer that
  // is no picture leaves the bitmap as it was.
  VygBitmap bm;
  ASSERT_TRUE(bm.load({}, 2004));
  EXPECT_EQ(bm.xSize(), 637);
  EXPECT_FALSE(bm.load({}, 12345));
  EXPECT_EQ(bm.xSize(), 0);
  ASSERT_TRUE(bm.load({}, 2038));
  const std::string png = bm.getBuffer(512);
  const std::string file = ::testing::TempDir() + "help.png";
  ASSERT_TRUE(bm.pixmap().save(QString::fromStdString(file)));
  VygBitmap other;
  EXPECT_TRUE(other.loadFile(file));
  EXPECT_EQ(other.ySize(), 16);
  EXPECT_FALSE(other.setBuffer("not a picture"));
  EXPECT_EQ(other.xSize(), 16);
  EXPECT_TRUE(other.setBuffer(png));
  EXPECT_EQ(other.pixmap().toImage(), bm.pixmap().toImage());
  EXPECT_FALSE(other.loadFile(::testing::TempDir() + "drawing.emf"));
  EXPECT_FALSE(other.loadFile(::testing::TempDir() + "missing.png"));

  auto d = dialog();
  EXPECT_TRUE(d->setPointer({}, 2500, 1));
  EXPECT_EQ(d->widget()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(d->setPointer({}, 4711, 1));
  EXPECT_EQ(d->widget()->cursor().shape(), Qt::ArrowCursor);
}
