/*
 * Gathers the service state of each machine from several queries to the store. A map by serial
 * number brings the machine list and the newest parameter snapshots together; a second pass adds
 * read-outs and recent castrations, and the states come out sorted by serial number.
 */
#include "archive/MachineServiceStates.h"

#include <map>

#include "archive/ArchiveDays.h"

namespace kv4100 {

std::vector<MachineServiceState> MachineServiceStates(ArchiveStore& store, QDate today) {
    std::map<QString, MachineServiceState> bySerial;
    for (const ArchivedMachine& m : store.Machines()) {
        bySerial[m.serial].serial = m.serial;
    }
    for (const ParamSnapshot& s : store.NewestParamSnapshots()) {
        // Adds a state if the machine list did not have this serial number.
        MachineServiceState& state = bySerial[s.serial];
        state.serial = s.serial;
        state.lastReadOut = s.taken.pcTime;
        TakeServiceInfo(s, state);
    }
    std::vector<MachineServiceState> states;
    for (auto& [serial, state] : bySerial) {
        const std::vector<ArchivedReadOut> readOuts = store.ReadOuts(serial);
        // The last read-out in the list replaces the snapshot's time only if it is later, or if
        // there is no valid time yet.
        if (!readOuts.empty() &&
            (!state.lastReadOut.isValid() || readOuts.back().readOut.pcTime > state.lastReadOut)) {
            state.lastReadOut = readOuts.back().readOut.pcTime;
        }
        // Going back 29 days makes 30 with today: for 30 March, from 1 March.
        state.castrationsLast30Days =
            int(SumDays(ArchiveDays(store, serial, today.addDays(-29), today)).counted);
        states.push_back(state);
    }
    return states;
}

std::vector<ParamChange> ArchivedParamHistory(ArchiveStore& store, const QString& serial) {
    return ParamHistory(store.ParamSnapshots(serial), store.ParamWrites(serial));
}

}  // namespace kv4100
