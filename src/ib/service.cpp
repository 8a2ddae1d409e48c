// The library's two exported functions.
#include <cstdlib>

#include "ib/backup_list.h"
#include "ib/wz_ib.h"

// Allocates the table with malloc and fills in its four function pointers. Returns null when
// allocation fails; FreeiDeviceBackupService releases the table with free().
WZ_IB_API DataRecoveryService* CreateDataRecoveryService() {
    auto* service = static_cast<DataRecoveryService*>(std::malloc(sizeof(DataRecoveryService)));
    if (service == nullptr) return nullptr;
    service->ListBackups = &ib::ListBackups;
    service->FreeBackupList = &ib::FreeBackupList;
    service->GetKindData = &ib::GetKindData;
    service->GetKindStatus = &ib::GetKindStatus;
    return service;
}

WZ_IB_API void FreeiDeviceBackupService(DataRecoveryService* service) {
    std::free(service);
}
