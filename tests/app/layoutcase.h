#pragma once
// The check every form layout gets: constructed without arguments it is hidden, at its
// designed place and size, under its placeholder title.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib/dialog/kvdialog.h"

namespace apptest {

struct LayoutCase {
  std::shared_ptr<vexa2::kvDialog> form;
  std::string title;
  double x, y, w, h;
};

inline void expectDesignedPlaces(const std::vector<LayoutCase>& cases) {
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(c.form->getTitle(), c.title);
    EXPECT_EQ(c.form->currentPos().x, c.x) << c.title;
    EXPECT_EQ(c.form->currentPos().y, c.y) << c.title;
    EXPECT_EQ(c.form->currentSize().w, c.w) << c.title;
    EXPECT_EQ(c.form->currentSize().h, c.h) << c.title;
    EXPECT_FALSE(c.form->isVisible());
  }
}

}  // namespace apptest
