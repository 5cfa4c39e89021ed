export const chunk = "ø"
