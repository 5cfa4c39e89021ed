import { clsx, type ClassValue } from 'clsx'

export type { ClassValue }

// Interim: joins class lists; conflict resolution between utilities follows in the next change.
export function cn(...inputs: ClassValue[]): string {
  return clsx(inputs)
}
