/*
 * Reads the kinds of a listed backup through the library's service table, held in g_service, and
 * turns each returned property list into records through the kind table. CreateService or
 * UseService must set the table before LoadDevices or any reader runs; LoadDevices wraps each
 * listed node in a Device, and the readers take that Device's node. ReadKind is the one path every
 * reader takes: ask the library, convert, free the list, then post the records with the kind's
 * outcome to a handler. ScanTask runs ReadKind for every kind in scan order, then hands the freed
 * heap back to the system.
 */
#include "domain/domain_ib.h"

#include <wx/event.h>

#include <vector>

#include "base/process_memory.h"
#include "common/string_util.h"
#include "common/task_thread.h"
#include "domain/kind_table.h"

namespace {

// Written once before any worker exists, only read afterwards.
DataRecoveryService* g_service = nullptr;

// Asks the library for one kind, converts and frees the list, and queues the records to target.
void ReadKind(Device* device, wxEvtHandler* target, std::uint32_t kind, int eventId) {
    BackupInfo* backup = CheckedPtr(device)->backup;
    plist_t list = nullptr;
    if (g_service != nullptr && g_service->GetKindData != nullptr && backup != nullptr)
        list = g_service->GetKindData(backup, kind);
    // Conversion runs even when the list is null (no service, no backup or no items), so every
    // kind that is asked for yields one event.
    void* records = DomainIB::ConvertKindData(kind, list);
    if (list != nullptr) plist_free(list);
    // With no handler to take them, the records are deleted here; otherwise the event would be
    // their only owner.
    if (target == nullptr) {
        DeleteKindRecords(kind, records);
        return;
    }
    // Asked only after GetKindData, because the library reports OUTCOME_NOT_ASKED for a kind it
    // has not been asked for yet.
    const KindReadStatus status = DomainIB::GetKindStatus(backup, kind);
    auto* event = new wxThreadEvent(wxEVT_THREAD, eventId);
    // The kind's outcome travels with its records: integer, extra long and text.
    event->SetInt(status.outcome);
    // StatusOfResult reads these three fields back in the same places, so the two must change
    // together.
    event->SetExtraLong(status.cause);
    event->SetString(status.file);
    // The records go with the event; the handler that receives it takes them over.
    SetEventPointer(*event, records);
    target->QueueEvent(event);
}

}  // namespace

void DomainIB::CreateService() {
    g_service = CreateDataRecoveryService();
}

void DomainIB::FreeService() {
    if (g_service == nullptr) return;
    FreeiDeviceBackupService(g_service);
    g_service = nullptr;
}

DataRecoveryService* DomainIB::GetService() {
    return g_service;
}

void DomainIB::UseService(DataRecoveryService* service) {
    g_service = service;
}

std::vector<Device*> DomainIB::LoadDevices() {
    std::vector<Device*> devices;
    if (g_service == nullptr || g_service->ListBackups == nullptr) return devices;
    // Each node stays in the library's list: device->backup points into it and stays valid only
    // until FreeBackupList releases that list.
    for (BackupInfo* node = g_service->ListBackups(); node != nullptr; node = node->next) {
        auto* device = new Device();
        devices.push_back(device);
        device->backup = node;
        device->deviceName = StringUtil::FromUtf8(node->deviceName);
        device->lastBackupDate = StringUtil::FromUtf8(node->lastBackupDate);
        device->serialNumber = StringUtil::FromUtf8(node->serialNumber);
        device->isEncrypted = node->isEncrypted;
        // KIND_MANIFEST has an answer from the listing on, so a device shows its file list's state
        // before any kind is read.
        device->manifest = GetKindStatus(node, KIND_MANIFEST);
    }
    return devices;
}

KindReadStatus DomainIB::GetKindStatus(BackupInfo* backup, std::uint32_t kind) {
    KindReadStatus status;
    // If any step fails or the library returns false, the default KindReadStatus is returned
    // unchanged.
    KindStatus reported{OUTCOME_NOT_ASKED, CAUSE_NONE, nullptr, nullptr};
    if (g_service == nullptr || g_service->GetKindStatus == nullptr || backup == nullptr ||
        !g_service->GetKindStatus(backup, kind, &reported)) {
        return status;
    }
    status.outcome = reported.outcome;
    status.cause = reported.cause;
    status.file = StringUtil::FromUtf8(reported.file);
    return status;
}

KindReadStatus DomainIB::StatusOfResult(const wxThreadEvent& event) {
    KindReadStatus status;
    status.outcome = event.GetInt();
    status.cause = static_cast<std::int32_t>(event.GetExtraLong());
    status.file = event.GetString();
    return status;
}

wxString DomainIB::GetPlistString(plist_t node) {
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return wxString();
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    // A missing, non-string or empty node all give an empty text.
    if (text == nullptr || length == 0) return wxString();
    return StringUtil::FromUtf8(text, static_cast<std::size_t>(length));
}

wxString* DomainIB::NewPlistString(plist_t node) {
    // The caller owns the new wxString.
    return new wxString(GetPlistString(node));
}

void* DomainIB::ConvertKindData(std::uint32_t kind, plist_t list) {
    const KindInfo* info = FindKind(kind);
    return info != nullptr ? info->convert(list) : nullptr;
}

void DomainIB::ReadCallHistory(Device* device, wxEvtHandler* target) {
    ReadKind(device, target, KIND_CALL_HISTORY, KIND_CALL_HISTORY);
}

void DomainIB::ReadContacts(Device* device, wxEvtHandler* target) {
    ReadKind(device, target, KIND_CONTACTS, KIND_CONTACTS);
}

void DomainIB::ReadMessages(Device* device, wxEvtHandler* target) {
    ReadKind(device, target, KIND_MESSAGES, KIND_MESSAGES);
}

void DomainIB::ReadNotes(Device* device, wxEvtHandler* target) {
    ReadKind(device, target, KIND_NOTES, KIND_NOTES);
}

void DomainIB::ReadSafari(Device* device, wxEvtHandler* target) {
    ReadKind(device, target, KIND_SAFARI, KIND_SAFARI);
}

void DomainIB::ReadVoiceMemos(Device* device, wxEvtHandler* target) {
    ReadKind(device, target, KIND_VOICE_MEMOS, KIND_VOICE_MEMOS);
}

// Calendar and Photos each serve two kinds (events and reminders, camera roll and photos), so the
// caller picks the kind and its event id.
void DomainIB::ReadCalendar(Device* device, wxEvtHandler* target, std::uint32_t kind, int eventId) {
    ReadKind(device, target, kind, eventId);
}

void DomainIB::ReadPhotos(Device* device, wxEvtHandler* target, std::uint32_t kind, int eventId) {
    ReadKind(device, target, kind, eventId);
}

void DomainIB::ScanTask(void* data) {
    auto* request = static_cast<ScanRequest*>(data);
    if (request == nullptr) return;
    Device* device = request->device;
    wxEvtHandler* target = request->target;
    // In a scan each event id is the kind's own code.
    for (RecoveryKind kind : KindScanOrder()) ReadKind(device, target, kind, kind);
    TrackedDelete(__FILE__, __LINE__, request);
    // The property lists of the kinds are freed; their memory goes back to the system, through
    // the call of the allocator that serves the program, so that the program keeps about what
    // its records need rather than the largest list's peak.
    ProcessMemory::ReturnFreed();
}
