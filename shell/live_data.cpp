/*
 * Keeps the one live-data service in a function-local static, created at first use and replaced
 * whole by an install.
 */
#include "live_data.h"

namespace
{
LiveDataService &Service()
{
    static LiveDataService service;
    return service;
}
} // namespace

void InstallLiveDataService(LiveDataService service)
{
    Service() = std::move(service);
}

const LiveDataService &InstalledLiveDataService()
{
    return Service();
}
