#include "ClassDirectory.h"

#include <gtest/gtest.h>

#include "InstanceDirectory.h"

using qumo::pf::Class;
using qumo::pf::ClassDirectory;
using qumo::pf::InstanceDirectory;

namespace {

WXNSmrPtr<Class> makeClass(const char* name)
{
    return WXNSmrPtr<Class>(new Class(name, nullptr, nullptr, false, nullptr));
}

}  // namespace

TEST(ClassDirectoryTest, LooksUpWithoutRegardToCase)
{
    ClassDirectory directory;
    WXNSmrPtr<Class> first = makeClass("QUMO_Disk");
    WXNSmrPtr<Class> second = makeClass("qumo_DISK");
    WXNSmrPtr<InstanceDirectory> firstDir(new InstanceDirectory(false));
    WXNSmrPtr<InstanceDirectory> secondDir(new InstanceDirectory(false));
    directory.insert("QUMO_Disk", firstDir, first);
    directory.insert("qumo_DISK", secondDir, second);

    EXPECT_EQ(second.Get(), directory.lookupClassDeclaration("QUMO_DISK").Get());
    EXPECT_EQ(secondDir.Get(), directory.lookupInstanceDirectory("Qumo_Disk").Get());
    EXPECT_EQ(1u, directory.getClassDeclarations()->entries()) << "one entry per name";

    EXPECT_TRUE(directory.lookupClassDeclaration("QUMO_Other").IsNull());
    EXPECT_TRUE(directory.lookupInstanceDirectory("QUMO_Other").IsNull());
    EXPECT_FALSE(directory.remove("QUMO_Other"));
    EXPECT_TRUE(directory.remove("qumo_disk"));
    EXPECT_TRUE(directory.lookupClassDeclaration("QUMO_Disk").IsNull());
    EXPECT_EQ(0u, directory.getClassDeclarations()->entries());
}

TEST(ClassDirectoryTest, ListsEveryClassInBucketOrder)
{
    ClassDirectory directory;
    const char* names[] = {"QUMO_A", "QUMO_B", "QUMO_Computer", "QUMO_Disk", "QUMO_Volume"};
    for (const char* name : names)
        directory.insert(name, WXNSmrPtr<InstanceDirectory>(new InstanceDirectory(false)),
                         makeClass(name));
    Class::ClassList all = directory.getClassDeclarations();
    ASSERT_EQ(5u, all->entries());
    // Bucket order: ascending hash of the upper-cased name modulo 150.
    uint32_t previous = 0;
    WXNValSlistIterator<WXNSmrPtr<Class> > it(*all);
    while (it()) {
        uint32_t bucket =
            hashKeyWXNString(WXNString::toUpperCase(it.key()->getClassName())) % 150;
        EXPECT_LE(previous, bucket) << it.key()->getClassName().data();
        previous = bucket;
    }
}
