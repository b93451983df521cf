/*
 * Matches the file's master names against the map and stops with no findings unless at least one
 * is a merged source. Otherwise it retargets the file's bytes to learn the effect, then returns
 * one summary finding followed by a finding for each renumbered object in the report.
 */
#include "check/MapCheck.h"

#include "format/HeaderRecord.h"
#include "formids/FormIdLocator.h"
#include "formids/Retarget.h"
#include "formids/RetargetMapping.h"

// docs/behaviour.md "check --map".
std::vector<Finding> CheckAgainstMap(ByteSpan file, const MergeMap& map) {
    const HeaderRecordRead header = ReadHeaderRecord(file);
    std::vector<std::string> masters;
    for (const MasterFile& master : header.header.masters) masters.emplace_back(master.name);
    NeedsRetarget needs{map.output, MergedSourcesNamed(map, masters), 0, 0, {}};
    if (needs.sources.empty()) return {};

    std::vector<Finding> findings;
    const Expected<RetargetedFile, MergeFailure> retargeted = RetargetPlugin(file, map, SchemaFormIdLocator());
    // A failed retarget still yields the summary, which then holds the failure and leaves both
    // counts at zero.
    if (!retargeted) needs.cannotRetarget = retargeted.Error();
    if (retargeted) {
        const RetargetReport& report = retargeted->report;
        for (const RetargetReport::Renumbered& r : report.renumbered) {
            needs.renumberedReferences += r.references;
            findings.push_back(RenumberedReference{r.source, r.from, r.to, r.references});
        }
        needs.danglingReferences = report.dangling.size();
    }
    // Moved in last because the loop above still adds to its counts; inserting at the front keeps
    // it ahead of the details.
    findings.insert(findings.begin(), std::move(needs));
    return findings;
}
