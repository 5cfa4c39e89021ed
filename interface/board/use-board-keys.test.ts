// @vitest-environment jsdom
import { afterEach, describe, expect, test } from 'vitest'
import { edgeChosenByKey, edgeKeysIgnored, spaceIgnored } from './use-board-keys'

function mount(html: string): HTMLElement {
  document.body.innerHTML = `<div class="board-shell">${html}</div>`
  return document.body
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('Space to pan', () => {
  test.each([
    ['a text field', '<input id="t">', true],
    ['a text area', '<textarea id="t"></textarea>', true],
    ['a select', '<select id="t"></select>', true],
    ['a button', '<button id="t">Zoom</button>', true],
    ['a kit checkbox', '<button role="checkbox" id="t"></button>', true],
    ['a switch', '<button role="switch" id="t"></button>', true],
    ['an element inside a dialog', '<div role="dialog"><span id="t">x</span></div>', true],
    ['an element inside a panel that keeps Space', '<aside data-keeps-space><div id="t">x</div></aside>', true],
    ['an editable element', '<div contenteditable="true"><b id="t">x</b></div>', true],
    ['a card', '<div class="post-it" role="group" tabindex="0" id="t"></div>', false],
    ['the canvas pane', '<div class="react-flow__pane" id="t"></div>', false],
  ])('from %s is ignored: %s', (_name, html, ignored) => {
    mount(html)
    expect(spaceIgnored(document.getElementById('t'))).toBe(ignored)
  })

  test('from the document itself it pans', () => {
    expect(spaceIgnored(document.body)).toBe(false)
    expect(spaceIgnored(window)).toBe(false)
    expect(spaceIgnored(null)).toBe(false)
  })
})

describe('edge keys', () => {
  test.each([
    ['a text field', '<input id="t">', true],
    ['a select', '<select id="t"></select>', true],
    ['an element inside a dialog', '<div role="dialog"><button id="t">x</button></div>', true],
    ['a card', '<div class="post-it" id="t"></div>', false],
    ['a board button', '<button id="t">x</button>', false],
  ])('from %s are left alone: %s', (_name, html, ignored) => {
    mount(html)
    expect(edgeKeysIgnored(document.getElementById('t'), document)).toBe(ignored)
  })

  test('an open dialog anywhere keeps them from the board', () => {
    mount('<div class="post-it" id="t"></div>')
    expect(edgeKeysIgnored(document.getElementById('t'), document)).toBe(false)
    document.body.insertAdjacentHTML('beforeend', '<div role="dialog"></div>')
    expect(edgeKeysIgnored(document.getElementById('t'), document)).toBe(true)
  })
})

describe('a line picked from the keyboard', () => {
  const line = '<svg><g class="react-flow__edge" tabindex="0" data-id="d1"><path id="inner"></path></g></svg><div class="post-it" id="card"></div>'
  test.each([
    ['Enter on the line', 'Enter', 'd1-line', false, 'd1'],
    ['Space on the line', ' ', 'd1-line', false, 'd1'],
    ['Enter on a part of the line', 'Enter', 'inner', false, 'd1'],
    ['a held Enter repeating', 'Enter', 'd1-line', true, null],
    ['another key on the line', 'Delete', 'd1-line', false, null],
    ['Enter on a card', 'Enter', 'card', false, null],
  ])('%s', (_name, key, targetId, repeat, picked) => {
    mount(line)
    document.querySelector('.react-flow__edge')!.id = 'd1-line'
    expect(edgeChosenByKey({ key, target: document.getElementById(targetId), repeat })).toBe(picked)
  })
})
