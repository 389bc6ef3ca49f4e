#pragma once
// The console's objects of one run, built once at start-up and torn down in
// reverse order: the binding of the main-thread invoker to the event loop;
// the shared data module, whose construction runs the start-up
// (InitServer, which makes the school files and the student list) and whose
// destruction runs the clean-up (DoneServer); and the advertiser with its
// student server. The student list carries the session's lock masks and
// exchange share.
//
// The global names glbDataModule, glbKemXml, glbKemUserList and
// glbAdvertiser point at these objects while they live; they never own them.
// A test builds one context the way the program does, with fakes where the
// machine would be touched.
//
// Main thread only.

#include "classroom/Advertiser.h"
#include "schooldata/DataModule.h"

#include <functional>
#include <memory>
#include <optional>

class CKemUserList;
class ConsoleContext;
class QtInvokerBinding;
class TKemXml;

struct ConsoleContextSetup {
    // The start-up that the data module's constructor runs (the program's
    // InitServer); it must call CreateSchoolsAndStudents. Empty: the school
    // files and the student list are made at once.
    std::function<void(ConsoleContext&)> startUp;
    // The network shares and connections of the data module; null: the
    // system's.
    plat::NetResources* netResources = nullptr;
    // No advertiser without an environment.
    std::optional<AdvertiserEnvironment> advertiser;
    // Binds the main-thread invoker to this thread's event loop (needs the
    // application object).
    bool bindInvoker = false;
};

class ConsoleContext {
public:
    // Throws what the start-up throws (StartupAbort); whatever the start-up
    // had made is given back by then.
    explicit ConsoleContext(ConsoleContextSetup setup);
    ~ConsoleContext();
    ConsoleContext(const ConsoleContext&) = delete;
    ConsoleContext& operator=(const ConsoleContext&) = delete;

    // The start-up's step: new school files and a new, empty student list.
    void CreateSchoolsAndStudents();
    // The data module's clean-up: frees the student list (which stops every
    // screen stream and releases its entries), then the school files.
    void DoneServer();

    TglbDataModule& DataModule() { return *m_dataModule; }
    // Between CreateSchoolsAndStudents and DoneServer.
    TKemXml& SchoolFiles() { return *m_schoolFiles; }
    CKemUserList& StudentList() { return *m_studentList; }
    // Null when the context was set up without one.
    TglbAdvertiser* Advertiser() { return m_advertiser.get(); }

private:
    // Owns an object and points its global name at it while it lives.
    template <typename T>
    class Aliased {
    public:
        explicit Aliased(T*& alias) : m_alias(alias) {}
        ~Aliased() { Reset(); }
        Aliased(const Aliased&) = delete;
        Aliased& operator=(const Aliased&) = delete;
        // Destroys the object, while its name still points at it, as the
        // parts it calls on its way out expect; then the name is cleared.
        void Reset(std::unique_ptr<T> next = nullptr);
        T* operator->() const { return m_object.get(); }
        T& operator*() const { return *m_object; }

    private:
        T*& m_alias;
        std::unique_ptr<T> m_object;
    };

    std::unique_ptr<QtInvokerBinding> m_invokerBinding;
    Aliased<TKemXml> m_schoolFiles;
    Aliased<CKemUserList> m_studentList;
    std::optional<TglbDataModule> m_dataModule;
    std::unique_ptr<TglbAdvertiser> m_advertiser;
};
