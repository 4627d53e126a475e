/*
 * Tests the settings file, the class identifiers and the creation of classes, from a single value
 * up to a shared library loaded by a second process. The RegistryFile fixture points
 * LMF_REGISTRY_FILE at a file in a temporary folder, so these tests do not touch the user's own
 * settings. Registration leaves entries in that file, and new ClassRegistry objects find the
 * library through them, so the order of register, create and unregister matters within a test. The
 * child test runs in the second process and reports back through the same file.
 */
#include "classregistry.h"
#include "settingsregistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lmf::automation;

namespace {

const QString kLibrary = QStringLiteral(LMF_TEST_SERVER_PATH);
// The program id and the class id must match kCounterClass in testserver.cpp, which is the class
// that the library registers.
const QString kProgId = QStringLiteral("LmfTest.Counter");
const QString kClsid = QStringLiteral("{6A1D3C2E-7B44-4F0A-9E21-3D5C8B9F0A17}");

// Every test gets its own settings file.
class RegistryFile : public ::testing::Test
{
protected:
    // The "sub" folder does not exist yet, so the first write has to create it. If the assertion
    // fails, GoogleTest does not run the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("sub/registry.ini"));
        qputenv("LMF_REGISTRY_FILE", m_file.toLocal8Bit());
    }
    // The variable belongs to the whole process. Left set, it would point later tests at a folder
    // that is deleted together with m_dir.
    void TearDown() override { qunsetenv("LMF_REGISTRY_FILE"); }

    QTemporaryDir m_dir;
    QString m_file;
};

using SettingsRegistryTest = RegistryFile;

// The steps build on one another: the first read finds no file, the later reads need the values
// written before them, and the removal comes last because it takes the whole Microsoft branch with
// it.
TEST_F(SettingsRegistryTest, ValuesLiveInTheOverriddenFileIgnoringCase)
{
    EXPECT_EQ(SettingsRegistry::filePath(), m_file);
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    EXPECT_FALSE(SettingsRegistry::value(key, QStringLiteral("ProgramFilesDir")));
    ASSERT_TRUE(SettingsRegistry::setValue(key, QStringLiteral("ProgramFilesDir"), QStringLiteral("/opt/programs")));
    EXPECT_EQ(SettingsRegistry::value(key.toLower(), QStringLiteral("programfilesdir")), QStringLiteral("/opt/programs"));
    EXPECT_EQ(SettingsRegistry::value(QStringLiteral("hkey_local_machine/software/microsoft/windows/currentversion"),
                                      QStringLiteral("ProgramFilesDir")),
              QStringLiteral("/opt/programs"));
    EXPECT_TRUE(QFile::exists(m_file));
    // Creating a key creates its parents.
    EXPECT_TRUE(SettingsRegistry::keyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE")));
    // The name comes back as "microsoft", in the folded form that the file stores, not as it was
    // spelled in setValue().
    EXPECT_TRUE(SettingsRegistry::subKeys(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE")).contains(QStringLiteral("microsoft")));
    // The default value and a value name with a slash.
    ASSERT_TRUE(SettingsRegistry::setValue(key, {}, QStringLiteral("default")));
    ASSERT_TRUE(SettingsRegistry::setValue(key, QStringLiteral("a/b"), QStringLiteral("slash")));
    EXPECT_EQ(SettingsRegistry::value(key), QStringLiteral("default"));
    EXPECT_EQ(SettingsRegistry::value(key, QStringLiteral("A/B")), QStringLiteral("slash"));
    // The slash in the value name must not open a sub-key called "a".
    EXPECT_FALSE(SettingsRegistry::keyExists(key + QStringLiteral("\\a")));

    ASSERT_TRUE(SettingsRegistry::removeKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft")));
    EXPECT_FALSE(SettingsRegistry::value(key, QStringLiteral("ProgramFilesDir")));
    // The first removal took the marker away, so a second one finds no key and reports false.
    EXPECT_FALSE(SettingsRegistry::removeKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft")));
    // A lone separator folds to an empty path, which names no key to write to.
    EXPECT_FALSE(SettingsRegistry::setValue(QStringLiteral("\\"), QStringLiteral("x"), QStringLiteral("y")));
}

// Both braces may be absent, but not just one of them. Surrounding blanks are dropped and letters
// become upper case, while a digit that is not hexadecimal, a program id or an empty text gives no
// identifier.
TEST(ClassIdentifier, BraceFormIsNormalised)
{
    struct Row
    {
        const char *text;
        std::optional<QString> normal;
    };
    const Row rows[] = {
        {"{fcdc8ab8-0191-43f9-9ab9-a62a4858698a}", QStringLiteral("{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}")},
        {"FCDC8AB8-0191-43F9-9AB9-A62A4858698A", QStringLiteral("{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}")},
        {" {FCDC8AB8-0191-43F9-9AB9-A62A4858698A} ", QStringLiteral("{FCDC8AB8-0191-43F9-9AB9-A62A4858698A}")},
        {"{FCDC8AB8-0191-43F9-9AB9-A62A4858698A", std::nullopt},
        {"{FCDC8AB8-0191-43F9-9AB9-A62A4858698G}", std::nullopt},
        {"LMF.lmfSystemUtilities", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ClassRegistry::normalizeClsid(QString::fromLatin1(row.text)), row.normal) << row.text;
}

class ClassRegistryTest : public RegistryFile
{
};

TEST_F(ClassRegistryTest, FactoriesAreCreatedByProgIdOrClassIdIgnoringCase)
{
    ClassRegistry registry;
    int made = 0;
    // Registered with a lower-case class id on purpose: resolveClsid() must give it back in upper
    // case, and create() must accept that form.
    registry.registerFactory({QStringLiteral("KZALib.MenuEx"), QStringLiteral("{be14591b-f9bf-44e3-aa94-6954346c4257}"), {}},
                             [&]() -> Result<DispatchPtr> {
                                 ++made;
                                 // The object does nothing, as the test is interested in how often
                                 // the factory runs.
                                 return makeFunctionObject([](std::span<const Variant>) -> Result<Variant> { return Variant(); });
                             });
    EXPECT_TRUE(registry.create(QStringLiteral("kzalib.menuex")).ok());
    EXPECT_TRUE(registry.create(QStringLiteral("{BE14591B-F9BF-44E3-AA94-6954346C4257}")).ok());
    // The factory runs once for each of the two create() calls; the first object is not reused.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(registry.resolveClsid(QStringLiteral("KZALIB.MENUEX")), QStringLiteral("{BE14591B-F9BF-44E3-AA94-6954346C4257}"));
    // Unregistering by class id must also make the program id unusable.
    registry.unregisterFactory(QStringLiteral("{BE14591B-F9BF-44E3-AA94-6954346C4257}"));
    EXPECT_FALSE(registry.create(QStringLiteral("KZALib.MenuEx")).ok());
}

TEST_F(ClassRegistryTest, UnknownNamesFailWithCantCreateObject)
{
    ClassRegistry registry;
    // An unknown program id, a well-formed id that nobody registered, an empty name and a text
    // shaped like a path must all end in the same error 429.
    for (const QString &name : {QStringLiteral("No.Such"), QStringLiteral("{00000000-0000-0000-0000-000000000001}"), QString(),
                                QStringLiteral("..\\..\\evil")}) {
        const auto r = registry.create(name);
        ASSERT_FALSE(r.ok()) << name.toStdString();
        EXPECT_EQ(r.error().vbNumber(), err::CantCreateObject);
        // Compares just the beginning, so that details may follow the standard text.
        EXPECT_TRUE(r.error().description.startsWith(QStringLiteral("ActiveX component can't create object")));
    }
}

TEST_F(ClassRegistryTest, RegisteredLibraryIsCreatedByNameAfterARestart)
{
    const auto rc = ClassRegistry::registerServer(kLibrary);
    ASSERT_TRUE(rc.ok()) << rc.error().source.toStdString();
    // The value inside the Result is the code that DllRegisterServer() returns, 0 for success, so
    // it is checked apart from ok().
    EXPECT_EQ(rc.value(), 0);
    // Two entries lead from the name to the file: the program id's CLSID key holds the class id,
    // and InprocServer32 below that class id holds the absolute library path.
    EXPECT_EQ(SettingsRegistry::value(QStringLiteral("HKEY_CLASSES_ROOT\\LmfTest.Counter\\CLSID")), kClsid);
    EXPECT_EQ(SettingsRegistry::value(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\") + kClsid + QStringLiteral("\\InprocServer32")),
              QFileInfo(kLibrary).absoluteFilePath());

    // A new registry object knows nothing but the settings file.
    for (const QString &name : {kProgId, kProgId.toUpper(), kClsid, kClsid.toLower()}) {
        ClassRegistry restarted;
        auto object = restarted.create(name);
        ASSERT_TRUE(object.ok()) << name.toStdString() << ": " << object.error().source.toStdString();
        EXPECT_EQ(object.value()->typeName(), QStringLiteral("Counter"));
        // The total starts at 0 and "times" defaults to 1, so this gives 5. The next call, on the
        // same object, adds 5 * 3 and gives 20.
        EXPECT_EQ(object.value()->call(QStringLiteral("add"), {Variant(5)}).value(), Variant(int32_t(5)));
        EXPECT_EQ(object.value()->call(QStringLiteral("ADD"), {Variant(5), Variant(3)}).value(), Variant(int32_t(20)));
        // The object's code runs from the registered library itself.
        EXPECT_EQ(object.value()->get(QStringLiteral("Library")).value(), Variant(QFileInfo(kLibrary).absoluteFilePath()));
    }

    // With valueOr(-1) an error reads as -1, so one comparison covers both a failed call and a
    // non-zero return code.
    ASSERT_EQ(ClassRegistry::unregisterServer(kLibrary).valueOr(-1), 0);
    ClassRegistry afterUnregister;
    EXPECT_FALSE(afterUnregister.create(kProgId).ok());
    EXPECT_FALSE(afterUnregister.create(kClsid).ok());
}

// The same, across a real restart: this process registers, a fresh process
// of this test binary creates the object.
TEST_F(ClassRegistryTest, RegisteredLibraryIsCreatedByAnotherProcess)
{
    ASSERT_EQ(ClassRegistry::registerServer(kLibrary).valueOr(-1), 0);
    // The path goes through this process's own id because "self" would mean the shell that
    // system() starts. The child inherits LMF_REGISTRY_FILE from SetUp() and so reads the same
    // settings file.
    const std::string command = "LMF_REGISTRY_CHILD=1 /proc/" + std::to_string(getpid())
                                + "/exe --gtest_filter=ClassRegistryChild.* > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // The child leaves a mark, so a child that skipped does not pass.
    EXPECT_EQ(SettingsRegistry::value(QStringLiteral("HKEY_CURRENT_USER\\LmfTest"), QStringLiteral("child")), QStringLiteral("42"));
}

TEST(ClassRegistryChild, CreatesWhatTheParentRegistered)
{
    // In an ordinary run no parent has registered the library and no fixture has set a temporary
    // file, so the test must stop here before it creates or writes anything.
    if (qgetenv("LMF_REGISTRY_CHILD").isEmpty())
        GTEST_SKIP() << "runs only as the child of RegisteredLibraryIsCreatedByAnotherProcess";
    auto object = ClassRegistry::instance().create(kProgId);
    ASSERT_TRUE(object.ok());
    const auto sum = object.value()->call(QStringLiteral("Add"), {Variant(2), Variant(21)});
    ASSERT_TRUE(sum.ok());
    // 2 * 21 makes 42, which the parent expects to read back as text.
    SettingsRegistry::setValue(QStringLiteral("HKEY_CURRENT_USER\\LmfTest"), QStringLiteral("child"), sum.value().toString().value());
}

TEST_F(ClassRegistryTest, RegistrationOfAMissingOrForeignLibraryFails)
{
    const auto missing = ClassRegistry::registerServer(m_dir.filePath(QStringLiteral("nothing.so")));
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().source.isEmpty());

    // A real shared library without the entry point.
    const auto foreign = ClassRegistry::registerServer(QStringLiteral("libz.so.1"));
    ASSERT_FALSE(foreign.ok());
    // The library loads but does not export the registration function, hence 453, "Specified DLL
    // function not found". This needs libz.so.1 to be present on the machine.
    EXPECT_EQ(foreign.error().vbNumber(), 453);

    // A registration that points at a library that is gone.
    SettingsRegistry::setValue(QStringLiteral("HKEY_CLASSES_ROOT\\Gone.Class\\CLSID"), {}, kClsid);
    // Together with the entry above, this imitates what a registration leaves behind, so create()
    // gets as far as the library path and fails there.
    SettingsRegistry::setValue(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\") + kClsid + QStringLiteral("\\InprocServer32"), {},
                               m_dir.filePath(QStringLiteral("gone.so")));
    ClassRegistry registry;
    const auto gone = registry.create(QStringLiteral("Gone.Class"));
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().vbNumber(), err::CantCreateObject);
}

} // namespace
