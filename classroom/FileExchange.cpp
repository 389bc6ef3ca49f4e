/*
 * Starts the three file exchanges with the students: distribute, collect and return. Each one
 * first clears every student's transfer list, then sets up new lists through CKemUserList and
 * hands back a TExchangeOutcome. That outcome carries a result, a count and a shared
 * CTransferReport, which the lists fill in as items fail or are cancelled. Slow steps run inside
 * Step, which wraps them in the caller's BeginStep and EndStep. Distribute and return start every
 * list with StartTransfersAll once their init has counted any; collect sends its ListFile command
 * itself, after leaving the list's lock.
 */
#include "classroom/FileExchange.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "classroom/CollectRun.h"
#include "classroom/DistributionPackage.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemUserList.h"
#include "classroom/ServerConstants.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferNames.h"
#include "classroom/TransferReport.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>

namespace {

// Runs one slow step between the caller's BeginStep and EndStep.
template <typename Work>
auto Step(IExchangeSteps* steps, TExchangeStep step, Work&& work) {
    if (steps) steps->BeginStep(step);
    // End's destructor calls EndStep when work returns and also when it throws, so a wait window
    // never stays open.
    struct End {
        IExchangeSteps* steps;
        TExchangeStep step;
        ~End() {
            if (steps) steps->EndStep(step);
        }
    } end{steps, step};
    return work();
}

}  // namespace

TExchangeOutcome DistributeFiles(CKemUserList& list, const std::vector<std::string>& lines, IExchangeSteps* steps,
                                 const TPackingRules& rules) {
    list.ClearTransfersAll();
    TExchangeOutcome outcome;
    if (lines.empty()) {
        DeleteDistributionPackage();
        outcome.result = TExchangeResult::NoFiles;
        return outcome;
    }
    // PrepareDistributionPackage fills outcome.unreadable itself; an empty path means nothing can
    // go out, so the result becomes PackageFailed.
    outcome.path = Step(steps, TExchangeStep::Packing,
                        [&] { return PrepareDistributionPackage(lines, rules, &outcome.unreadable); });
    if (outcome.path.empty()) {
        outcome.result = TExchangeResult::PackageFailed;
        return outcome;
    }
    outcome.report = std::make_shared<CTransferReport>();
    outcome.count = Step(steps, TExchangeStep::Initialising,
                         [&] { return list.InitDistribution(outcome.path, outcome.report); });
    // If no student was set up, the result keeps its default, NoRecipient, and nothing is started,
    // but the path and report still come back.
    if (outcome.count == 0) return outcome;
    outcome.result = TExchangeResult::Started;
    list.StartTransfersAll();
    return outcome;
}

TExchangeOutcome CollectFiles(CKemUserList& list) {
    list.ClearTransfersAll();
    const std::string command = BuildListFileCmd(kCollectMask, "");
    // One collect for all: it keeps a file that one student delivered from
    // being replaced by another's of the same name.
    const auto run = std::make_shared<CCollectRun>();
    const auto report = std::make_shared<CTransferReport>();
    std::vector<CKemUserRef> asked;
    {
        CAutoCritSec guard(&list.LockSection());
        // The loop starts at index 1, so entry 0 is never asked.
        for (int i = 1; i < list.Count(); ++i) {
            try {
                CKemUser* entry = list.GetUser(i);
                if (entry == nullptr) {
                    LogDebug("Initialisiere Einsammeln: user(%u) = NULL", static_cast<unsigned>(i));
                    continue;
                }
                const std::string name = entry->GetFirstNameName();
                if (entry->State != kUserLoggedOn) {
                    LogDebug("Initialisiere Einsammeln: \"%s\" nicht verbunden", name.c_str());
                    continue;
                }
                if (!entry->TransferSelected) {
                    LogDebug("Initialisiere Einsammeln: \"%s\" nicht ausgewählt", name.c_str());
                    continue;
                }
                LogDebug("Starte Einsammeln: \"%s\"", name.c_str());
                entry->FileList->SetReport(report, name);
                // Once it awaits a listing, an empty list counts as running, so a stall or a lost
                // connection can still fail it before any item exists.
                entry->FileList->ExpectListing(run);
                // References are kept so that the sends below can run without holding the list's
                // lock.
                asked.push_back(CKemUserRef::Share(entry));
            } catch (const std::exception&) {
                LogError(" Fehler bei Initialisierung Einsammeln i=%u", static_cast<unsigned>(i));
            }
        }
    }
    // Sent outside the lock: a student that does not read holds up only its
    // own start.
    for (const CKemUserRef& entry : asked) entry->SendText(command, kSendDefaultTimeoutMs);
    TExchangeOutcome outcome;
    // This counts the students asked, not files: the files only appear as their listings arrive.
    outcome.count = static_cast<int>(asked.size());
    outcome.result = asked.empty() ? TExchangeResult::NoRecipient : TExchangeResult::Started;
    outcome.report = report;
    return outcome;
}

TExchangeOutcome ReturnFiles(CKemUserList& list, const std::string& returnFolder, IExchangeSteps* steps,
                             const std::vector<TWithheldFile>& withheld) {
    list.ClearTransfersAll();
    TExchangeOutcome outcome;
    if (returnFolder.empty()) {
        outcome.result = TExchangeResult::NoReturnFolder;
        return outcome;
    }
    std::vector<std::string> files;
    std::vector<std::string> links;
    const std::string folder = returnFolder.back() == '/' ? returnFolder : returnFolder + "/";
    // A link there would send the file it leads to, wherever that is.
    ListFiles(files, folder + "*.*", false, TFileLinks::Skip, &links);
    if (files.empty() && links.empty()) {
        outcome.result = TExchangeResult::NoReturnFiles;
        return outcome;
    }
    std::map<std::string, std::string> held;
    // Each link joins files but is held with kFailIsLink, so InitReturn can give it its owner's
    // row and report it as not sent.
    for (const std::string& link : links) {
        LogError("Zurückgeben: <%s> nicht gesendet (%s)", link.c_str(), kFailIsLink);
        held[link] = kFailIsLink;
        files.push_back(link);
    }
    for (const TWithheldFile& file : withheld) {
        // A withheld path that is not among the listed files is ignored; emplace keeps a link's
        // reason if a withheld entry names the same link.
        if (std::find(files.begin(), files.end(), file.path) == files.end()) continue;
        LogError("Zurückgeben: <%s> nicht gesendet (%s)", file.path.c_str(), file.reason.c_str());
        held.emplace(file.path, file.reason);
    }
    outcome.report = std::make_shared<CTransferReport>();
    outcome.count =
        Step(steps, TExchangeStep::Initialising, [&] { return list.InitReturn(files, outcome.report, held); });
    if (outcome.count == 0) return outcome;
    outcome.result = TExchangeResult::Started;
    list.StartTransfersAll();
    return outcome;
}
