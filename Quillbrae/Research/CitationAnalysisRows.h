#pragma once

#include "Analysis/CitationAnalysisRecord.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace quillbrae {

// What a project's citation analysis sends the local-analysis service: the scope's records, one
// flat row each, keyed by the record's own field names, so that the profile's columns are the
// citation fields the project page drills into ("authors", "identifiers", "venue", ...). The service
// reads only flat rows, so a record's list of authors and its map of identifiers each become one
// text, their entries joined by citationListSeparator() (an empty list becomes null, and so does an
// absent optional field): completeness then counts a citation without authors as missing them.
// Canonical JSON (sorted keys), in the records' order.
std::string citationAnalysisRowsJSON(const std::vector<CitationAnalysisRecord>& records);

// "; ", between the entries of a list field in the rows sent.
const QString& citationListSeparator();

// Whether a profile column of the rows sent joins several values of one citation: the authors
// and the identifiers (compared by normalised field name).
bool isCitationListField(const QString& normalizedField);

// The entries of one joined text of a list field, trimmed, the empty ones left out.
QStringList citationListEntries(const QString& joined);

} // namespace quillbrae
