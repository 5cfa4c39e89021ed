// Draws the start-up screen in the stored theme from the first frame. The desktop host hands the theme
// over before any of the page's scripts run; the root's own theme rule takes over once the workspace is in.
;(() => {
  const theme = globalThis.__VESTRAND__?.start?.theme
  if (theme === 'dark' || (theme === 'system' && matchMedia('(prefers-color-scheme: dark)').matches)) {
    document.documentElement.classList.add('dark')
  }
})()
