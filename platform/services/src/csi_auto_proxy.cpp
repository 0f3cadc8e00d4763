/*
 * Hands out the automation object, from a replacement factory if one is set, otherwise a local one
 * driven by an INI file. The settings are read at creation, and counters then decide what
 * successive polls of the download report. Ending the proxy writes a mark back to the same file.
 */
#include "services/csi_auto_proxy.h"

#include "core/error.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/text.h"
#include "services/vendor_settings.h"

namespace
{
CsiAutoProxyFactory g_factory;

constexpr const char *kStateFile = "CSIAutoProxy.ini";
constexpr const char *kSection = "Application";

class LocalCsiAutoProxy : public ICsiAutoProxy
{
  public:
    explicit LocalCsiAutoProxy(std::string stateFile) : stateFile_(std::move(stateFile))
    {
        TIniFile ini(stateFile_);
        activePolls_ = ini.ReadInteger(kSection, "ActivePolls", 0);
        completeAfter_ = ini.ReadInteger(kSection, "CompleteAfter", 0);
        failing_ = ini.ReadString(kSection, "Fail", "");
    }
    int IsActive() override
    {
        FailIf("IsActive");
        // With ActivePolls=2 the first two calls return 1 and every later one 0, the counter
        // stopping at the limit.
        if (activeReads_ >= activePolls_)
            return 0;
        ++activeReads_;
        return 1;
    }
    int IsComplete() override
    {
        FailIf("IsComplete");
        ++completeReads_;
        // CompleteAfter=3 answers 0, 0, then 1 from the third read on; 0 or less keeps the answer
        // at 0.
        return completeAfter_ > 0 && completeReads_ >= completeAfter_ ? 1 : 0;
    }
    void Terminate() override
    {
        // A configured failure throws before the file is touched, so no mark is left.
        FailIf("Terminate");
        TIniFile ini(stateFile_);
        ini.WriteInteger(kSection, "Terminated", 1);
    }

  private:
    void FailIf(const char *call) const
    {
        if (SameText(failing_, call))
            throw Exception(std::string(kCsiAutoProxyProgId) + "." + call + " failed");
    }
    std::string stateFile_;
    int activePolls_ = 0;
    int completeAfter_ = 0;
    std::string failing_;
    int activeReads_ = 0;
    int completeReads_ = 0;
};
} // namespace

void SetCsiAutoProxyFactory(CsiAutoProxyFactory factory)
{
    g_factory = std::move(factory);
}

std::unique_ptr<ICsiAutoProxy> CreateCsiAutoProxy()
{
    if (g_factory)
        return g_factory();
    std::string state = VendorSettingsFile(kStateFile);
    // What the automation layer says of a ProgID that no server has registered.
    if (!FileExists(state) || !TIniFile(state).ReadBool(kSection, "Registered", false))
        throw Exception("Invalid class string");
    return std::make_unique<LocalCsiAutoProxy>(state);
}
