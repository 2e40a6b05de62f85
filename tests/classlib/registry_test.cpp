/*
 * Exercises kvRegistry against a store file in a temporary directory. The first test writes values
 * of several types under one key and reads them back by path; the second follows which sub key is
 * current while keys and values are created, listed and deleted. Calls given an empty key name or
 * std::nullopt work on the current sub key, so the order of OpenKey and CreateKey calls decides
 * what the later lines see. Failures show up as returned codes or through Status().
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "classlib/sysutil/registry.h"
#include "platform/sys/registry.h"
#include "platform/sys/testdir.h"

using namespace vexa2;
using platform::Value;

namespace {
// Every test works on a store of its own.
struct Store {
  testutil::TempDir dir;
  // Initialised before the constructor body runs, so it holds the path in force before this store
  // replaces it.
  std::string old = platform::sys::reg::storeFile();
  Store() { platform::sys::reg::setStoreFile(dir / "registry.ini"); }
  // The body runs before the members are destroyed: the former path is back in place before the
  // directory object goes.
  ~Store() { platform::sys::reg::setStoreFile(old); }
};

std::vector<std::string> texts(const Value& a) {
  std::vector<std::string> out;
  for (const Value& v : a.items()) out.push_back(v.textOr());
  return out;
}
}  // namespace

TEST(Registry, ValuesRoundTripByType) {
  Store store;
  kvRegistry r;
  r.Init(hkey::CurrentUser);
  long disposition = 0;
  ASSERT_EQ(r.CreateKey("Software\\Dorvan", {}, 0, kvRegistry::kDefaultAccess, 0, nullptr, &disposition), 0);
  EXPECT_EQ(disposition, 1);
  EXPECT_NE(r.SubKeyHandle(), 0);

  EXPECT_EQ(r.SetValue(Value(), "Name", 1, "abc"), 0);
  long type = 0, len = 0;
  EXPECT_EQ(r.GetValue("Software\\Dorvan", "Name", true, &type).text(), "abc");
  EXPECT_EQ(type, 1);
  EXPECT_EQ(r.Status(), 0);
  EXPECT_EQ(r.GetValueEx("Software\\Dorvan", "Name", &type, &len).text(), "abc");
  // The length counts the terminating zero: three characters of "abc" plus one.
  EXPECT_EQ(len, 4);

  // 70000 is above 65535, so a value cut to 16 bits would come back as 4464.
  r.SetValue(Value(), "Count", 4, 70000);
  EXPECT_EQ(r.GetValue("Software\\Dorvan", "Count").num(), 70000);
  r.SetValue(Value(), "Big", 5, 70000);
  EXPECT_EQ(r.GetValue("Software\\Dorvan", "Big").num(), 70000);

  struct ListCase {
    Value written;
    std::vector<std::string> read;
  } lists[] = {
      {Value::array({"ab", "cd"}), {"ab", "cd"}},
      {Value::array(), {}},
      {Value::array({"", "x"}), {"", "x"}},
  };
  // Each pass overwrites the same value, and the size check after the loop relies on the last
  // case, {"", "x"}, being the one left in the store.
  for (const auto& c : lists) {
    ASSERT_EQ(r.SetValue(Value(), "List", 7, c.written), 0);
    Value got = r.GetValue("Software\\Dorvan", "List", true, &type);
    EXPECT_EQ(type, 7);
    ASSERT_TRUE(got.isArray());
    EXPECT_EQ(texts(got), c.read);
  }
  EXPECT_EQ(r.GetValueEx("Software\\Dorvan", "List", nullptr, &len).text().size(), 4u);  // "\0x\0\0"

  ::setenv("DORVAN_REG_TEST", "/srv/x", 1);
  r.SetValue(Value(), "Path", 2, "%DORVAN_REG_TEST%/adat");
  EXPECT_EQ(r.GetValue("Software\\Dorvan", "Path").text(), "/srv/x/adat");
  // With the third argument false the text comes back as stored, which shows that the variable is
  // expanded on reading and not on writing.
  EXPECT_EQ(r.GetValue("Software\\Dorvan", "Path", false).text(), "%DORVAN_REG_TEST%/adat");

  // An empty value and a missing one both read as ""; only Status() tells them apart, 0 against 2.
  r.SetValue(Value(), "Empty", 1, "");
  EXPECT_EQ(r.GetValue("Software\\Dorvan", "Empty").text(), "");
  EXPECT_EQ(r.Status(), 0);
  EXPECT_EQ(r.GetValue("Software\\Dorvan", "Missing").text(), "");
  EXPECT_EQ(r.Status(), 2);
  EXPECT_EQ(r.GetValue("Software\\Nowhere", "Name").num(), 0);
  EXPECT_EQ(r.Status(), 2);
}

TEST(Registry, SubKeysEnumerationAndDeletion) {
  Store store;
  kvRegistry r;
  r.Init(hkey::CurrentUser);
  r.CreateKey("Software\\A");
  long a = r.SubKeyHandle();
  r.CreateKey("Software\\B", {}, 0, kvRegistry::kDefaultAccess, 0, nullptr, nullptr, false);
  EXPECT_EQ(r.SubKeyHandle(), a);  // not made current
  // A write by name leaves no current sub key; the former one is closed.
  EXPECT_EQ(r.SetValue("Software\\B", "v", 1, "x"), 0);
  EXPECT_EQ(r.SubKeyHandle(), 0);
  EXPECT_EQ(r.CloseKey(), 6);  // nothing to close
  EXPECT_EQ(r.SetValueEx(true, "v", 1, "y"), 6);  // writes nothing, status kept

  EXPECT_EQ(r.OpenKey("Software"), 0);
  Value keys;
  EXPECT_EQ(r.GetAllKeys(std::nullopt, &keys), 0);
  ASSERT_EQ(keys.items().size(), 2u);
  EXPECT_EQ(keys.items()[0].items()[0].text(), "A");
  r.OpenKey("Software\\B");
  r.SetValue(Value(), "n", 4, 5);
  Value values;
  EXPECT_EQ(r.GetAllValues(std::nullopt, &values), 0);
  // "v" was written by path earlier and "n" through the open key. Each row holds name, type and
  // data, in that order.
  ASSERT_EQ(values.items().size(), 2u);
  EXPECT_EQ(values.items()[0].items()[0].text(), "v");
  EXPECT_EQ(values.items()[0].items()[2].text(), "x");
  EXPECT_EQ(values.items()[1].items()[1].num(), 4);
  EXPECT_EQ(values.items()[1].items()[2].num(), 5);

  RegKeyInfo info;
  RegLastWrite last;
  EXPECT_EQ(r.QueryInfokey(std::nullopt, &info, &last), 0);
  EXPECT_EQ(info.values, 2);
  EXPECT_FALSE(last.date.isEmpty());
  EXPECT_EQ(last.time.size(), 12u);

  EXPECT_EQ(r.DeleteValue("Software\\B", "v"), 0);
  // Unlike SetValue with a key name, which closes the current sub key, DeleteValue by name leaves
  // it open.
  EXPECT_NE(r.SubKeyHandle(), 0);  // the current sub key stays
  EXPECT_EQ(r.GetValue("Software\\B", "v").text(), "");
  EXPECT_EQ(r.DeleteValue("Software\\None", "v"), 2);
  r.CloseKey();
  EXPECT_EQ(r.DeleteKey("Software\\A"), 0);
  EXPECT_EQ(r.OpenKey("Software\\A"), 2);
  r.OpenKey("Software\\B");
  Value none;
  r.OpenKey("Software\\B");
  // CreateKey makes the new key current by default, so both listings run on a key with no sub keys
  // or values and must succeed with empty arrays.
  r.CreateKey("Software\\Empty");
  EXPECT_EQ(r.GetAllKeys(std::nullopt, &none), 0);
  EXPECT_TRUE(none.items().empty());
  EXPECT_EQ(r.GetAllValues(std::nullopt, &none), 0);
  EXPECT_TRUE(none.items().empty());
  // info and last still hold the results of the earlier successful query, two values and a date; a
  // failed query must clear them.
  EXPECT_EQ(r.QueryInfokey(99999, &info, &last), 6);
  EXPECT_TRUE(last.date.isEmpty());
  EXPECT_EQ(info.values, 0);

  kvRegistry rootless;
  rootless.Init(std::nullopt);
  EXPECT_NE(rootless.OpenKey("Software"), 0);
}
