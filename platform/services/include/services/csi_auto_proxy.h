#pragma once
// The CSI data vendor's automation proxy ("CSIAutoProxy.Application"): it starts the vendor's
// download program, which fetches the day's prices into its data folder. The program only asks
// whether the download is still running and whether it completed, and ends the proxy.
//
// The local implementation stands in for the vendor's server: its state comes from the file
// "CSIAutoProxy.ini" in the vendor-settings folder, section [Application]:
//   Registered    non-zero: the server can be created (no file or 0: it is not registered)
//   ActivePolls   how many reads of IsActive report a running download (default 0)
//   CompleteAfter the read of IsComplete that first reports completion, 1-based (0: never)
//   Fail          the name of a call ("IsActive", "IsComplete", "Terminate") that fails
// Terminate writes Terminated=1 into the same section.
#include <functional>
#include <memory>
#include <string>

constexpr const char *kCsiAutoProxyProgId = "CSIAutoProxy.Application";

class ICsiAutoProxy
{
  public:
    virtual ~ICsiAutoProxy() = default;
    virtual int IsActive() = 0;
    virtual int IsComplete() = 0;
    virtual void Terminate() = 0;
};

// Creates the automation object; throws Exception when the server is not registered or cannot
// be started.
std::unique_ptr<ICsiAutoProxy> CreateCsiAutoProxy();

// Replaces how the object is created (an empty function goes back to the local server).
using CsiAutoProxyFactory = std::function<std::unique_ptr<ICsiAutoProxy>()>;
void SetCsiAutoProxyFactory(CsiAutoProxyFactory factory);
