// Lints the interface and its tests for the rules of hooks; type checking stays with tsc.
import js from '@eslint/js'
import globals from 'globals'
import reactHooks from 'eslint-plugin-react-hooks'
import tseslint from 'typescript-eslint'

export default tseslint.config(
  { ignores: ['dist', 'build', 'build-fuzz', 'node_modules'] },
  {
    files: ['interface/**/*.{ts,tsx}', 'tests/e2e/**/*.ts', 'tests/harness/**/*.{ts,tsx}', 'bench/**/*.ts'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      // A leading underscore marks a value taken apart only to leave it out.
      '@typescript-eslint/no-unused-vars': ['error', { varsIgnorePattern: '^_', argsIgnorePattern: '^_', ignoreRestSiblings: true }],
    },
  },
  {
    // The browser tests' `useBrowser` is a test fixture, not a React hook.
    files: ['interface/**/*.{ts,tsx}', 'tests/harness/**/*.{ts,tsx}', 'bench/**/*.ts'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
    },
  },
)
