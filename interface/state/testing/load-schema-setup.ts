import { loadSchema } from '../../model/load-schema'

// Tests put workspaces straight into the store; the app only does that after loading the validator.
await loadSchema()
