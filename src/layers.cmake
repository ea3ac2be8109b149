# The folders of src/ as layers: each may include headers of the folders listed
# for it (and its own), never of one above it. The domain library's folders use
# nothing of the windows; the windows and the two programs use the domain.
# The test "Layering" checks every file of src/ against this table.
set(QUARVEL_LAYERS
  "core:"
  "romlist:core"
  "codes:core romlist"
  "compilation:core romlist codes"
  "splitter:core romlist codes compilation"
  "renaming:core"
  "splash:core"
  "saves:core"
  "pogotools:core"
  "preview:core"
  "program:core romlist codes"
  "ui:core romlist codes compilation splitter renaming splash saves pogotools preview program"
  "app:core romlist codes compilation splitter renaming splash saves pogotools preview program ui"
)
