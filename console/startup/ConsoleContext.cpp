/*
 * Owns the data module and the advertiser for the program's run, and keeps the global school files
 * and student list pointing at the objects it creates. The data module's start-up hook creates
 * those objects, and its clean-up hook frees them.
 */
#include "console/startup/ConsoleContext.h"

#include "classroom/KemUserList.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/QtInvokerBinding.h"
#include "console/startup/ProgramMode.h"
#include "schooldata/KemXml.h"

// The old object is destroyed before the next one takes its place. The alias is cleared only while
// it still names the old object, and it stays null when there is no next object.
template <typename T>
void ConsoleContext::Aliased<T>::Reset(std::unique_ptr<T> next) {
    T* const old = m_object.get();
    m_object.reset();
    if (m_alias == old) m_alias = nullptr;
    m_object = std::move(next);
    if (m_object) m_alias = m_object.get();
}

ConsoleContext::ConsoleContext(ConsoleContextSetup setup)
    : m_schoolFiles(glbKemXml), m_studentList(glbKemUserList) {
    if (setup.bindInvoker) {
        MainThreadInvoker().BindToCurrentThread();
        m_invokerBinding = std::make_unique<QtInvokerBinding>(MainThreadInvoker());
    }
    DataModuleHooks hooks;
    hooks.kvMode = glbKvMode;
    // A start-up hook given in the setup receives this context; without one, only the school files
    // and the student list are created.
    if (setup.startUp)
        hooks.startUp = [this, startUp = std::move(setup.startUp)] { startUp(*this); };
    else
        hooks.startUp = [this] { CreateSchoolsAndStudents(); };
    hooks.cleanUp = [this] { DoneServer(); };
    m_dataModule.emplace(std::move(hooks), setup.netResources);
    if (setup.advertiser) m_advertiser = std::make_unique<TglbAdvertiser>(std::move(*setup.advertiser));
}

ConsoleContext::~ConsoleContext() {
    // The advertiser withdraws its advert and stops any server first; the
    // data module goes last and runs the clean-up.
    m_advertiser.reset();
    m_dataModule.reset();
}

void ConsoleContext::CreateSchoolsAndStudents() {
    m_schoolFiles.Reset(std::make_unique<TKemXml>());
    m_studentList.Reset(std::make_unique<CKemUserList>());
}

void ConsoleContext::DoneServer() {
    // The student list goes before the school files, the reverse of the order in which they are
    // created.
    m_studentList.Reset();
    m_schoolFiles.Reset();
}
