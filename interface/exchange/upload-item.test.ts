import { File as FileIcon, FileArchive, FileAudio, FileCode2, FileImage, FileSpreadsheet, FileText, FileVideo } from 'lucide-react'
import { describe, expect, test } from 'vitest'
import { fileTypeIcon, fileTypeLabel, formatFileSize, shownProgress } from './upload-item'

describe('formatFileSize', () => {
  test.each<[number, string]>([
    [0, '0 B'],
    [-1, '0 B'],
    [Number.NaN, '0 B'],
    [Number.POSITIVE_INFINITY, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1280, '1.3 KB'],
    [1536, '1.5 KB'],
    [10_239, '10.0 KB'],
    [10_752, '11 KB'],
    [1_048_575, '1024 KB'],
    [50_000_000, '48 MB'],
    [1024 ** 5 * 3, '3072 TB'],
  ])('%d bytes', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text)
  })
})

describe('fileTypeLabel', () => {
  test.each<[string, string, string]>([
    ['plan.vestrand-projekt', '', 'VESTRAND-PROJEKT'],
    ['plan.tarnvik', '', 'TARNVIK'],
    ['Plan.JSON', 'application/json', 'JSON'],
    ['plan.', 'application/json', 'JSON'],
    ['plan', 'image/png', 'PNG'],
    ['plan', 'weird', 'WEIRD'],
    ['plan', '', 'FILE'],
  ])('%j of type %j', (name, type, label) => {
    expect(fileTypeLabel({ name, type })).toBe(label)
  })
})

describe('fileTypeIcon', () => {
  test.each([
    ['photo.json', 'image/png', FileImage],
    ['clip', 'video/mp4', FileVideo],
    ['song', 'audio/ogg', FileAudio],
    ['pack', 'application/x-zip-compressed', FileArchive],
    ['pack.TAR', '', FileArchive],
    ['sheet', 'application/vnd.ms-excel', FileSpreadsheet],
    ['tasks.csv', '', FileSpreadsheet],
    ['report', 'application/pdf', FileText],
    ['notes.md', '', FileText],
    ['readme', 'text/plain', FileText],
    ['plan.json', 'application/json', FileCode2],
    ['script.ts', '', FileCode2],
    ['plan.vestrand-projekt', '', FileIcon],
  ])('%j of type %j', (name, type, icon) => {
    expect(fileTypeIcon({ name, type })).toBe(icon)
  })
})

describe('shownProgress', () => {
  test.each<[string, Parameters<typeof shownProgress>[0], number]>([
    ['success whatever its progress', { status: 'success', progress: 40 }, 100],
    ['success without progress', { status: 'success' }, 100],
    ['missing progress', { status: 'uploading' }, 0],
    ['progress that is not a number', { status: 'uploading', progress: Number.NaN }, 0],
    ['progress below 0', { status: 'uploading', progress: -5 }, 0],
    ['progress above 100', { status: 'uploading', progress: 140 }, 100],
    ['an error row', { status: 'error', progress: 0 }, 0],
    ['a fraction, kept as it is', { status: 'uploading', progress: 42.6 }, 42.6],
  ])('%s', (_, item, shown) => {
    expect(shownProgress(item)).toBe(shown)
  })
})
